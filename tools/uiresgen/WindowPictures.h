#pragma once

#include <QString>

namespace uiresgen {

// The window and panel backgrounds, the small pictures of the layouts and the program icon.
bool WriteWindowPictures(const QString& folder);

}  // namespace uiresgen
