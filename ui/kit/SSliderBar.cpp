/*
 * Makes a QSlider act as a kit Control. Values the user sets become slider position events.
 * SetValue and SetRange raise quiet_ around Qt's setters, so changes made by code fire no event.
 * Skin attributes resolve to the application's skins; once any skin is set, paintEvent draws the
 * groove, the fill and the thumb itself. Once a thumb skin is set, the mouse handlers replace
 * Qt's, so pressing anywhere moves the thumb's centre to the pointer. ThumbRect gives the geometry
 * that both the painting and the dragging use.
 */
#include "ui/kit/SSliderBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "ui/kit/SApplication.h"
#include "ui/kit/SkinState.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {
constexpr qreal kDisabledGrooveOpacity = 0.4;
}  // namespace

SSliderBar::SSliderBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent), Control(static_cast<QWidget&>(*this)) {
    AddClassTag(kTag);
    setAttribute(Qt::WA_Hover);
    // The connection is direct (same object, same thread), so quiet_ is still raised when a setter
    // inside SetValue or SetRange emits this signal.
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

// setRange can move the value into the new range and emit valueChanged, which is why quiet_ is
// raised here too.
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
            // A new minimum pushes the maximum up when needed: a range of 0..10 given "min" 20
            // becomes 20..20, and given "max" -5 it becomes -5..-5.
            SetRange(*number, std::max(*number, maximum()));
        } else if (IEquals(name, L"max")) {
            SetRange(std::min(*number, minimum()), *number);
        } else {
            SetValue(*number);
        }
        return true;
    }
    // The skin names are tried before "vertical" and the Control's own attributes.
    if (SetSkinAttribute(name, value)) {
        return true;
    }
    if (IEquals(name, L"vertical")) {
        // "1" makes the slider vertical and "0" horizontal; a value that is not a number makes it
        // horizontal and answers false.
        setOrientation(number.value_or(0) != 0 ? Qt::Vertical : Qt::Horizontal);
        return number.has_value();
    }
    return Control::SetAttribute(name, value);
}

bool SSliderBar::SetSkinAttribute(std::wstring_view name, std::wstring_view value) {
    SkinPtr* slot = IEquals(name, L"bkgndSkin")   ? &groove_
                    : IEquals(name, L"posSkin")   ? &filled_
                    : IEquals(name, L"thumbSkin") ? &thumb_
                                                  : nullptr;
    if (!slot) {
        return false;
    }
    SApplication* app = SApplication::Current();
    *slot = app ? app->FindSkin(value) : nullptr;
    return true;
}

QRect SSliderBar::ThumbRect() const {
    const bool vertical = orientation() == Qt::Vertical;
    // The thumb skin's size is limited to the widget's size; without a thumb skin an 8x8 thumb is
    // assumed, which still places the fill's end.
    const QSize size = thumb_ ? thumb_->Size().boundedTo(this->size()) : QSize(8, 8);
    // The length the thumb can travel: a width of 108 with an 8-wide thumb gives 100, and a value
    // of 25 in 0..100 gives an offset of 25. Passing `vertical` as upsideDown puts the minimum at
    // the bottom.
    const int span = vertical ? height() - size.height() : width() - size.width();
    const int offset =
        QStyle::sliderPositionFromValue(minimum(), maximum(), value(), std::max(span, 0), vertical);
    return vertical ? QRect(QPoint((width() - size.width()) / 2, offset), size)
                    : QRect(QPoint(offset, (height() - size.height()) / 2), size);
}

void SSliderBar::mousePressEvent(QMouseEvent* event) {
    // Without a thumb skin, or for another button, Qt handles the press.
    if (!thumb_ || event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    // Marks the drag, so that later moves follow the pointer and the thumb is drawn pressed.
    setSliderDown(true);
    MoveThumbTo(event->position().toPoint());
}

void SSliderBar::mouseMoveEvent(QMouseEvent* event) {
    // Moves without a press, such as hovering, go to Qt.
    if (!thumb_ || !isSliderDown()) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    MoveThumbTo(event->position().toPoint());
}

void SSliderBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!thumb_) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    // Ends the drag; the repaint shows the thumb in its released state.
    setSliderDown(false);
    update();
}

void SSliderBar::MoveThumbTo(const QPoint& point) {
    const bool vertical = orientation() == Qt::Vertical;
    const QSize size = ThumbRect().size();
    const int span = vertical ? height() - size.height() : width() - size.width();
    // The pointer is taken as the thumb's centre: with a width of 108 and an 8-wide thumb, a click
    // at x 54 gives position 50 of span 100, which is value 50 in 0..100.
    const int position = vertical ? point.y() - size.height() / 2 : point.x() - size.width() / 2;
    // This is QSlider's setValue, not SetValue, so quiet_ stays down and the position event fires.
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), position, std::max(span, 0),
                                             vertical));
    update();
}

void SSliderBar::paintEvent(QPaintEvent* event) {
    // Any one skin switches to skin drawing; the parts with no skin are simply not drawn.
    if (!groove_ && !filled_ && !thumb_) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const bool vertical = orientation() == Qt::Vertical;
    const QRect thumb = ThumbRect();
    // The groove runs along the middle at its own thickness, under the thumb's centre.
    const auto grooveRect = [&](const SkinPtr& skin, int end) {
        // The thickness comes from the skin's size across the groove, at least 1 pixel.
        const int thickness = std::max(vertical ? skin->Size().width() : skin->Size().height(), 1);
        return vertical ? QRect((width() - thickness) / 2, 0, thickness, end)
                        : QRect(0, (height() - thickness) / 2, end, thickness);
    };
    // The groove and its fill have one state only; the thumb has its own disabled state.
    painter.setOpacity(isEnabled() ? 1.0 : kDisabledGrooveOpacity);
    if (groove_) {
        groove_->Draw(painter, grooveRect(groove_, vertical ? height() : width()), 0);
    }
    // The fill runs from the groove's start to the thumb's centre.
    if (filled_) {
        filled_->Draw(painter,
                      grooveRect(filled_, vertical ? thumb.center().y() : thumb.center().x()), 0);
    }
    // Back to full opacity, so the thumb's own disabled state is not faded a second time.
    painter.setOpacity(1.0);
    if (thumb_) {
        thumb_->Draw(painter, thumb, SkinStateOf(*this, isSliderDown()));
    }
    // The focus frame goes over everything else.
    PaintFocusFrame(painter, rect());
}

}  // namespace kit
