#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/NamedIdTable.h"

// A small main window layout with every control the panels look for, the program's ids of
// those controls, and a Chinese translation of the panels' texts.
namespace panel_layout {

std::vector<kit::NamedIdTable::Entry> Ids();
extern const std::string_view kLayout;
extern const std::string_view kChinese;

}  // namespace panel_layout
