#include "ui/kit/SSliderBar.h"

#include "ui/kit/Text.h"

namespace kit {

SSliderBar::SSliderBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent), Control(static_cast<QWidget&>(*this)) {
    AddClassTag(kTag);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (quiet_) {
            return;
        }
        Event event = MakeEvent(EventKind::SliderPosition);
        event.value = position;
        FireEvent(event);
    });
}

void SSliderBar::SetValue(int value) {
    quiet_ = true;
    setValue(value);  // QSlider clamps to its range
    quiet_ = false;
}

void SSliderBar::SetRange(int minimum, int maximum) {
    quiet_ = true;
    setRange(minimum, maximum);
    quiet_ = false;
}

bool SSliderBar::SetAttribute(std::wstring_view name, std::wstring_view value) {
    const auto number = ParseInt(value);
    if (IEquals(name, L"min") || IEquals(name, L"max") || IEquals(name, L"value")) {
        if (!number) {
            return false;
        }
        if (IEquals(name, L"min")) {
            SetRange(*number, std::max(*number, maximum()));
        } else if (IEquals(name, L"max")) {
            SetRange(std::min(*number, minimum()), *number);
        } else {
            SetValue(*number);
        }
        return true;
    }
    if (IEquals(name, L"vertical")) {
        setOrientation(number.value_or(0) != 0 ? Qt::Vertical : Qt::Horizontal);
        return number.has_value();
    }
    return Control::SetAttribute(name, value);
}

}  // namespace kit
