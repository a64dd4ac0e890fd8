/*
 * Draws each icon as a fixed set of strokes on a 20 x 20 grid. Every icon first creates a Grid,
 * which saves the painter and maps the grid onto the caller's box. The Grid's destructor restores
 * the painter when the icon returns, so the pen, brush and transform set here never reach the
 * caller. Most icons take their pen from UseIconPen, while More, the dot of Warning and Logo fill
 * shapes instead.
 */
#include "Icons.h"

#include <QPainter>

#include <cmath>

#include "Canvas.h"
#include "Palette.h"

namespace uiresgen::icons {
namespace {

// Maps the icons' own 20 x 20 grid onto `box`.
class Grid {
public:
    // The pen width is scaled along with the geometry. For a 16 px box the scale is 0.8, so (10,
    // 10) lands 8 px from the box corner and a 2 px pen draws 1.6 px wide.
    Grid(QPainter& painter, const QRectF& box) : painter_(painter) {
        painter_.save();
        painter_.translate(box.topLeft());
        painter_.scale(box.width() / 20.0, box.height() / 20.0);
    }
    // Pairs with the save in the constructor, so the painter returns to its state from before the
    // icon, including the transform.
    ~Grid() { painter_.restore(); }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

private:
    QPainter& painter_;
};

void Arrow(QPainter& painter, QPointF from, QPointF to, qreal head) {
    painter.drawLine(from, to);
    const QPointF along = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF across(-along.y(), along.x());
    painter.drawLine(to, to - along * head + across * head);
    painter.drawLine(to, to - along * head - across * head);
}

}  // namespace

void More(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // Three filled dots, with no pen so the ink's edge is not outlined.
    for (const qreal x : {4.5, 10.0, 15.5}) {
        painter.drawEllipse(QPointF(x, 10), 1.6, 1.6);
    }
}

void Minimise(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawLine(QPointF(5, 10.5), QPointF(15, 10.5));
}

void Close(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawLine(QPointF(5.5, 5.5), QPointF(14.5, 14.5));
    painter.drawLine(QPointF(14.5, 5.5), QPointF(5.5, 14.5));
}

void Add(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawLine(QPointF(10, 4.5), QPointF(10, 15.5));
    painter.drawLine(QPointF(4.5, 10), QPointF(15.5, 10));
}

void Delete(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawLine(QPointF(4, 6), QPointF(16, 6));
    // The handle sits on the lid line from x 8 to 12. The body tapers from 5.5–14.5 at the top to
    // 6.5–13.5 at the bottom.
    painter.drawPolyline(QPolygonF({{8, 6}, {8, 4}, {12, 4}, {12, 6}}));
    painter.drawPolyline(QPolygonF({{5.5, 6}, {6.5, 16}, {13.5, 16}, {14.5, 6}}));
    painter.drawLine(QPointF(8.5, 9), QPointF(8.5, 13));
    painter.drawLine(QPointF(11.5, 9), QPointF(11.5, 13));
}

void Import(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawPolyline(QPolygonF({{4, 12}, {4, 16}, {16, 16}, {16, 12}}));
    Arrow(painter, QPointF(10, 3.5), QPointF(10, 12), 3.2);
}

void Export(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawPolyline(QPolygonF({{4, 12}, {4, 16}, {16, 16}, {16, 12}}));
    Arrow(painter, QPointF(10, 12), QPointF(10, 3.5), 3.2);
}

void Up(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    Arrow(painter, QPointF(10, 15.5), QPointF(10, 4.5), 4.5);
}

void Down(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    Arrow(painter, QPointF(10, 4.5), QPointF(10, 15.5), 4.5);
}

void Clear(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    // An eraser on a base line.
    painter.drawPolygon(QPolygonF({{9, 4}, {16, 11}, {11, 16}, {4, 9}}));
    // The stripe across the eraser parts its tip from its body; the line at y 16.5 is the base.
    painter.drawLine(QPointF(6.5, 11.5), QPointF(11.5, 6.5));
    painter.drawLine(QPointF(11, 16.5), QPointF(17, 16.5));
}

void Effects(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawEllipse(QPointF(10, 10), 3.5, 3.5);
    // Eight rays at 45-degree steps run from radius 6 to 8.5 outside a circle of radius 3.5.
    // Because y grows downward, i = 0 points right and i = 2 points down.
    for (int i = 0; i < 8; ++i) {
        const qreal angle = i * M_PI / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(QPointF(10, 10) + direction * 6, QPointF(10, 10) + direction * 8.5);
    }
}

void SideLight(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawRoundedRect(QRectF(3, 8, 14, 6), 2, 2);
    painter.drawLine(QPointF(5, 17), QPointF(15, 17));
    for (const qreal x : {5.0, 10.0, 15.0}) {
        painter.drawLine(QPointF(x, 3), QPointF(x, 5));
    }
}

void Macro(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    for (const qreal y : {5.0, 10.0, 15.0}) {
        painter.drawLine(QPointF(3.5, y), QPointF(9.5, y));
    }
    // The triangle points right next to three list lines, and drawPolygon closes it back to its
    // first point.
    painter.drawPolygon(QPolygonF({{12.5, 6}, {17.5, 10}, {12.5, 14}}));
}

void SingleKey(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawRoundedRect(QRectF(3.5, 3.5, 13, 13), 3, 3);
    painter.drawRoundedRect(QRectF(6.5, 5.5, 7, 7), 1.5, 1.5);
}

void Media(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    // One stem rises from each ellipse to a beam that slopes up from (8, 4.5) to (16, 3).
    painter.drawPolyline(QPolygonF({{8, 14.5}, {8, 4.5}, {16, 3}, {16, 13}}));
    painter.drawEllipse(QPointF(6, 14.5), 2, 2);
    painter.drawEllipse(QPointF(14, 13), 2, 2);
}

void Combination(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink);
    painter.drawRoundedRect(QRectF(2.5, 6.5, 6.5, 7), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(11, 6.5, 6.5, 7), 1.5, 1.5);
    painter.drawLine(QPointF(10, 3), QPointF(10, 5));
    painter.drawLine(QPointF(10, 15), QPointF(10, 17));
}

void Chevron(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink, 2);
    // A 2 px pen, heavier than the other icons, for the small combo-box arrow.
    painter.drawPolyline(QPolygonF({{5.5, 8}, {10, 12.5}, {14.5, 8}}));
}

void Warning(QPainter& painter, const QRectF& box, const QColor& ink) {
    Grid grid(painter, box);
    UseIconPen(painter, ink, 1.5);
    // Drawn with a 1.5 px pen. The dot at the end is filled with no pen so that it stays round at
    // small sizes.
    painter.drawPolygon(QPolygonF({{10, 2.5}, {18, 16.5}, {2, 16.5}}));
    painter.drawLine(QPointF(10, 7.5), QPointF(10, 11.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(10, 14), 1, 1);
}

// Takes no ink and uses fixed palette colours. It paints back to front: the accent tile, then the
// window-coloured face, then an accent key on top.
void Logo(QPainter& painter, const QRectF& box) {
    Grid grid(painter, box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::Accent());
    painter.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 4.5, 4.5);
    // A keycap seen from above: the dark top face inside the cap's outline.
    painter.setBrush(palette::Window());
    painter.drawRoundedRect(QRectF(4, 4, 12, 12), 2.5, 2.5);
    painter.setBrush(palette::Accent());
    painter.drawRoundedRect(QRectF(6.5, 5.5, 7, 7), 1.5, 1.5);
}

}  // namespace uiresgen::icons
