#pragma once

#include <string_view>

// A small main window layout with every control the panels look for (their ids come from the
// program's table), and a Chinese translation of the panels' texts.
namespace panel_layout {

extern const std::string_view kLayout;
extern const std::string_view kChinese;

}  // namespace panel_layout
