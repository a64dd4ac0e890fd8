#pragma once

#include <QString>

namespace uiresgen {

// The state strips of buttons, toggles, tabs, combo boxes and sliders.
bool WriteControlPictures(const QString& folder);

}  // namespace uiresgen
