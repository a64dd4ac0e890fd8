/*
 * Centres a window's frame over one rectangle, then clamps it into another.
 */
#include "ui/kit/WindowPlacement.h"

#include <algorithm>

namespace kit {

void CentreWindow(QWidget& window, const QRect& over, const QRect& within) {
    QRect frame(QPoint(), window.frameSize());
    frame.moveCenter(over.center());
    // Because max is applied last, a frame wider than the area is aligned with the area's left
    // edge.
    frame.moveLeft(
        std::max(within.left(), std::min(frame.left(), within.right() - frame.width() + 1)));
    frame.moveTop(
        std::max(within.top(), std::min(frame.top(), within.bottom() - frame.height() + 1)));
    window.move(frame.topLeft());
}

}  // namespace kit
