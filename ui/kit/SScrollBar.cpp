/*
 * Paints a flat scroll bar over QScrollBar's own geometry and behaviour. The style's sub-control
 * rectangles say where the handle and the two step arrows lie, and paintEvent fills them with
 * colours from the application's colour table. When there is no application or no entry for a
 * name, palette roles are used instead. Hover tracking is switched on so that the handle's colour
 * can follow the mouse.
 */
#include "ui/kit/SScrollBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include "ui/kit/SApplication.h"

namespace kit {
namespace {

// The handle is shrunk by this much on every side, so the groove shows around it: a 20x40 slider
// rectangle at (0,0) becomes 16x36 at (2,2).
constexpr int kHandleInset = 2;
constexpr qreal kHandleRadius = 3.0;
// Half a chevron's width; an arrow area narrower or shorter than twice this (6 pixels) gets no
// chevron.
constexpr int kChevronHalf = 3;

// A colour of the colour table, else the palette's own.
QColor TableColor(const wchar_t* name, const QColor& fallback) {
    const SApplication* app = SApplication::Current();
    const std::optional<QColor> color = app ? app->ResolveColor(name) : std::nullopt;
    return color.value_or(fallback);
}

}  // namespace

SScrollBar::SScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    // WA_Hover makes Qt repaint on mouse enter and leave, so underMouse() in paintEvent takes
    // effect without a mouse handler.
    setAttribute(Qt::WA_Hover);
}

void SScrollBar::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    // The base paintEvent is not called; the option only serves to ask the style where the parts
    // lie.
    initStyleOption(&option);
    QPainter painter(this);
    painter.fillRect(rect(), TableColor(L"panel", palette().color(QPalette::Window)));
    QRect handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    handle.adjust(kHandleInset, kHandleInset, -kHandleInset, -kHandleInset);
    // Lit while dragged, or while the mouse is anywhere over the bar, not only over the handle.
    const bool lit = isSliderDown() || underMouse();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lit ? TableColor(L"caption", palette().color(QPalette::Mid))
                         : TableColor(L"border", palette().color(QPalette::Dark)));
    painter.drawRoundedRect(handle, kHandleRadius, kHandleRadius);
    // The arrows are drawn after the handle, on top of it.
    PaintArrow(painter, QStyle::SC_ScrollBarSubLine);
    PaintArrow(painter, QStyle::SC_ScrollBarAddLine);
}

void SScrollBar::PaintArrow(QPainter& painter, QStyle::SubControl arrow) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect area = style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, this);
    if (area.width() < 2 * kChevronHalf || area.height() < 2 * kChevronHalf) {
        return;
    }
    const QPointF centre = QRectF(area).center();
    // Pointing towards the end the arrow scrolls to.
    const qreal towards = arrow == QStyle::SC_ScrollBarSubLine ? -1.0 : 1.0;
    const qreal h = kChevronHalf;
    QPainterPath chevron;
    if (orientation() == Qt::Vertical) {
        // For the down arrow (towards 1, h 3) the points are (-3,-1.5), (0,1.5), (3,-1.5) from the
        // centre, a V pointing down; the up arrow flips the y signs.
        chevron.moveTo(centre + QPointF(-h, -towards * h / 2));
        chevron.lineTo(centre + QPointF(0, towards * h / 2));
        chevron.lineTo(centre + QPointF(h, -towards * h / 2));
    } else {
        chevron.moveTo(centre + QPointF(-towards * h / 2, -h));
        chevron.lineTo(centre + QPointF(towards * h / 2, 0));
        chevron.lineTo(centre + QPointF(-towards * h / 2, h));
    }
    // No brush, so the open path is only stroked, not filled.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(TableColor(L"caption", palette().color(QPalette::WindowText)), 1.5,
                        Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
}

}  // namespace kit
