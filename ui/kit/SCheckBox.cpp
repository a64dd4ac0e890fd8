/*
 * Draws check boxes and radio buttons as an indicator at the left, centred vertically, with the
 * text beside it. The indicator comes from an eight-state skin when one is set and from the
 * style's own indicator otherwise. SToggleButton handles checking, state indices, sizing and the
 * command event. Its subclasses only choose which style primitive draws the plain indicator, and
 * SRadioBox turns on Qt's auto-exclusivity so siblings of one parent uncheck each other.
 */
#include "ui/kit/SCheckBox.h"

#include <QPainter>
#include <QStyleOptionButton>

#include "ui/kit/KeyboardClick.h"
#include "ui/kit/SkinState.h"

namespace kit {
namespace {

// Edge in pixels of the skinless indicator box. Sizing, text placement and drawing all use it, so
// they agree.
constexpr int kPlainIndicator = 14;

// Fills the style option from the button's own checked and pressed state, so the style's indicator
// matches what the button holds.
void DrawIndicator(const QAbstractButton& button, QPainter& painter, const QRect& box,
                   QStyle::PrimitiveElement element) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = box;
    option.state |= button.isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (button.isDown()) {
        option.state |= QStyle::State_Sunken;
    }
    button.style()->drawPrimitive(element, &option, &painter, &button);
}

}  // namespace

SToggleButton::SToggleButton(QWidget* parent)
    : QAbstractButton(parent), Control(static_cast<QWidget&>(*this)) {
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        Event event = MakeEvent(EventKind::Command);
        FireEvent(event);
    });
}

void SToggleButton::SetCheck(bool checked) {
    // With auto-exclusivity on, Qt refuses to uncheck the checked member of a group. It is
    // switched off only for an uncheck and then restored. When checking, it stays on so Qt
    // unchecks the siblings.
    const bool exclusive = autoExclusive();
    setAutoExclusive(exclusive && checked);
    setChecked(checked);
    setAutoExclusive(exclusive);
}

int SToggleButton::CheckIndex() const {
    return Style().skin ? StateIndex() : -1;
}

int SToggleButton::StateIndex() const {
    // Checked states are offset by 4, so a hovered checked box gives 1 + 4 = 5.
    const int index = SkinStateOf(*this, isDown());
    return isChecked() ? index + 4 : index;
}

QRect SToggleButton::TextRect() const {
    const int box = Style().skin ? Style().skin->Size().width() : kPlainIndicator;
    // The text starts after the indicator and kGap: a 16-pixel-wide skin puts the text at x = 20.
    return rect().adjusted(box + kGap, 0, 0, 0);
}

QSize SToggleButton::sizeHint() const {
    const QSize box = Style().skin ? Style().skin->Size() : QSize(kPlainIndicator, kPlainIndicator);
    const QSize text = fontMetrics().size(Qt::TextSingleLine, ShownText());
    // Width is indicator + gap + text; height is the taller of the two plus 2. With no skin and
    // text of 50x16, that gives 14 + 4 + 50 = 68 by 16 + 2 = 18.
    return {box.width() + kGap + text.width(), std::max(box.height(), text.height()) + 2};
}

void SToggleButton::ShowText(const QString& text) {
    setText(text);
}

void SToggleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const SkinPtr& skin = Style().skin;
    const QSize size = skin ? skin->Size() : QSize(kPlainIndicator, kPlainIndicator);
    // Centred vertically: in a button 24 high, a 14-pixel box starts at y = 5.
    const QRect box(QPoint(0, (height() - size.height()) / 2), size);
    if (skin) {
        skin->Draw(painter, box, CheckIndex());
    } else {
        DrawPlainIndicator(painter, box);
    }
    PaintText(painter, TextRect());
    PaintFocusFrame(painter, rect());
}

void SToggleButton::keyPressEvent(QKeyEvent* event) {
    if (!ClickOnEnter(*this, *event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

SCheckBox::SCheckBox(QWidget* parent) : SToggleButton(parent) {
    AddClassTag(kTag);
}

void SCheckBox::DrawPlainIndicator(QPainter& painter, const QRect& box) const {
    DrawIndicator(*this, painter, box, QStyle::PE_IndicatorCheckBox);
}

SRadioBox::SRadioBox(QWidget* parent) : SToggleButton(parent) {
    AddClassTag(kTag);
    // Qt groups auto-exclusive buttons that share a parent, which makes one group per parent.
    setAutoExclusive(true);
}

void SRadioBox::DrawPlainIndicator(QPainter& painter, const QRect& box) const {
    DrawIndicator(*this, painter, box, QStyle::PE_IndicatorRadioButton);
}

}  // namespace kit
