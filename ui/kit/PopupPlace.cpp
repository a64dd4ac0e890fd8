#include "ui/kit/PopupPlace.h"

#include <algorithm>

namespace kit {
namespace {

// `start` moved so that [start, start + length) lies in [low, high), the low end first.
int Inside(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

}  // namespace

QPoint PopupPosition(const QRect& anchor, const QSize& popup, const QRect& available) {
    const int rightEnd = available.x() + available.width();
    const int bottomEnd = available.y() + available.height();
    int x = anchor.x() + anchor.width() - popup.width();
    if (x < available.x()) {
        x = anchor.x();
    }
    int y = anchor.y() + anchor.height();
    if (y + popup.height() > bottomEnd && anchor.y() - popup.height() >= available.y()) {
        y = anchor.y() - popup.height();
    }
    return {Inside(x, popup.width(), available.x(), rightEnd),
            Inside(y, popup.height(), available.y(), bottomEnd)};
}

}  // namespace kit
