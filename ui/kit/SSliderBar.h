#pragma once

#include <QSlider>

#include "ui/kit/Control.h"

namespace kit {

// Slider ("sliderbar", attributes "min", "max", "value", "vertical", and the skins
// "bkgndSkin" (the groove), "posSkin" (the groove up to the thumb) and "thumbSkin" (normal,
// hover, pressed, disabled); without skins Qt's own slider is drawn). A position the user sets
// fires the slider position event; a value set by code is clamped to the range and fires none.
class SSliderBar : public QSlider, public Control {
public:
    static constexpr const wchar_t* kTag = L"sliderbar";

    explicit SSliderBar(QWidget* parent = nullptr);

    int GetValue() const { return value(); }
    void SetValue(int value);
    void SetRange(int minimum, int maximum);

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // With a thumb skin the thumb follows the mouse wherever the groove is pressed.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void MoveThumbTo(const QPoint& point);
    bool SetSkinAttribute(std::wstring_view name, std::wstring_view value);
    // The thumb's rectangle at the present value.
    QRect ThumbRect() const;

    bool quiet_ = false;
    SkinPtr groove_;
    SkinPtr filled_;
    SkinPtr thumb_;
};

}  // namespace kit
