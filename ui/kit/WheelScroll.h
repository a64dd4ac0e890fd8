#pragma once

class QWheelEvent;

namespace kit {

// Turns wheel events into the pixels a list scrolls by. A touchpad's pixel distances count as
// they come; a wheel's angle counts one row per notch, and the small angles that smooth wheels
// and touchpads send are added up, so that no step is lost to rounding.
class WheelScroll {
public:
    // Positive when the content moves down (the wheel turned away from the user).
    int Pixels(const QWheelEvent& event, int rowHeight);

private:
    // What is left of the angle, in eighths of a degree times the row height.
    int angleRest_ = 0;
};

}  // namespace kit
