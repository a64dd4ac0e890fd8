#pragma once

#include <QRect>
#include <QWidget>

namespace kit {

// Moves `window` so that its frame is centred over `over`, then shifts it back inside `within`
// (a work area) as far as it fits there. The window is neither resized nor activated.
void CentreWindow(QWidget& window, const QRect& over, const QRect& within);

}  // namespace kit
