#pragma once

#include <QSlider>

#include "ui/kit/Control.h"

namespace kit {

// Slider ("sliderbar", attributes "min", "max", "value", "vertical"). A position the user sets
// fires the slider position event; a value set by code is clamped to the range and fires none.
class SSliderBar : public QSlider, public Control {
public:
    static constexpr const wchar_t* kTag = L"sliderbar";

    explicit SSliderBar(QWidget* parent = nullptr);

    int GetValue() const { return value(); }
    void SetValue(int value);
    void SetRange(int minimum, int maximum);

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;

private:
    bool quiet_ = false;
};

}  // namespace kit
