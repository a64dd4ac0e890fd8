#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kit {

// Where a pop-up of `popup` size opens at the button `anchor` (both in screen coordinates):
// under it with the right edges aligned, so that a menu of a button at a window's right edge
// lies over the window (on Wayland the program does not know where the window is, and some
// compositors leave a pop-up where it was asked for); to the right of the button when there
// is no room at the left, above it when there is none below, and always inside `available`.
QPoint PopupPosition(const QRect& anchor, const QSize& popup, const QRect& available);

}  // namespace kit
