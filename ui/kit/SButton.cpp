#include "ui/kit/SButton.h"

#include <QPainter>
#include <QStyleOptionButton>

#include "ui/kit/KeyboardClick.h"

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
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text()) + QSize(24, 10);
    return Style().skin ? Style().skin->Size().expandedTo(text) : text;
}

int SButton::SkinState() const {
    if (!isEnabled()) {
        return 3;
    }
    if (isDown()) {
        return 2;
    }
    return underMouse() ? 1 : 0;
}

void SButton::ShowText(const QString& text) {
    setText(text);
}

void SButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (Style().skin) {
        PaintBackground(painter, SkinState());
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
    if (!ClickOnEnter(*this, *event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

SImageButton::SImageButton(QWidget* parent) : SButton(parent) {
    AddClassTag(kTag);
}

QSize SImageButton::sizeHint() const {
    return Style().skin ? Style().skin->Size() : QSize(16, 16);
}

void SImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBackground(painter, SkinState());
    PaintFocusFrame(painter, rect());
}

}  // namespace kit
