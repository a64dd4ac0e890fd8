/*
 * Paints push and image buttons from their skin, or from the Qt style when a push button has none,
 * and turns each Qt click into the kit's command event. SImageButton keeps the push button's
 * behaviour but draws only its skin and focus frame, with no text.
 */
#include "ui/kit/SButton.h"

#include <QPainter>
#include <QStyleOptionButton>

#include "ui/kit/KeyboardClick.h"
#include "ui/kit/SkinState.h"

namespace kit {

SButton::SButton(QWidget* parent) : QAbstractButton(parent), Control(static_cast<QWidget&>(*this)) {
    AddClassTag(kTag);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        Event event = MakeEvent(EventKind::Command);
        FireEvent(event);
    });
}

QSize SButton::sizeHint() const {
    // The text size is padded by 24x10 pixels; with a skin, each dimension takes the larger of the
    // two. For example, a 60x20 skin with text of 40x14 gives max(60, 64) x max(20, 24) = 64x24.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text()) + QSize(24, 10);
    return Style().skin ? Style().skin->Size().expandedTo(text) : text;
}

void SButton::ShowText(const QString& text) {
    setText(text);
}

void SButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (Style().skin) {
        // The skin state comes from hover, enabled and the pressed flag, following the skin states
        // in the header: 0 normal, 1 hovered, 2 pressed, 3 disabled.
        PaintBackground(painter, SkinStateOf(*this, isDown()));
    } else {
        QStyleOptionButton option;
        option.initFrom(this);
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    }
    PaintText(painter, rect(), Qt::AlignCenter);
    PaintFocusFrame(painter, rect());
}

void SButton::keyPressEvent(QKeyEvent* event) {
    // Keys that ClickOnEnter does not take fall back to Qt's own button handling.
    if (!ClickOnEnter(*this, *event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

SImageButton::SImageButton(QWidget* parent) : SButton(parent) {
    AddClassTag(kTag);
}

QSize SImageButton::sizeHint() const {
    // Without a skin, the button asks for 16x16.
    return Style().skin ? Style().skin->Size() : QSize(16, 16);
}

void SImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBackground(painter, SkinStateOf(*this, isDown()));
    PaintFocusFrame(painter, rect());
}

}  // namespace kit
