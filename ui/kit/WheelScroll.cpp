#include "ui/kit/WheelScroll.h"

#include <QWheelEvent>

namespace kit {
namespace {

// The angle of one wheel notch, in eighths of a degree.
constexpr int kNotch = 120;

}  // namespace

int WheelScroll::Pixels(const QWheelEvent& event, int rowHeight) {
    if (!event.pixelDelta().isNull()) {
        angleRest_ = 0;
        return event.pixelDelta().y();
    }
    const int units = event.angleDelta().y() * rowHeight + angleRest_;
    angleRest_ = units % kNotch;
    return units / kNotch;
}

}  // namespace kit
