/*
 * Declares the icon set. Each function draws one icon into a box in the given ink, and Icon can
 * hold any of them as a value, as the icon buttons and tab strips do. Every icon scales its
 * 20-unit grid separately on each axis of box, so a box that is not square stretches the drawing.
 * Logo takes no ink and uses its own colours.
 */
#pragma once

#include <QColor>
#include <QRectF>

#include <functional>

class QPainter;

namespace uiresgen {

// A line icon drawn into a square box in one colour.
using Icon = std::function<void(QPainter& painter, const QRectF& box, const QColor& ink)>;

namespace icons {
// Every icon here has the Icon signature, so each can be stored in an Icon or in a vector of Icon
// without a wrapper.
void More(QPainter& painter, const QRectF& box, const QColor& ink);
void Minimise(QPainter& painter, const QRectF& box, const QColor& ink);
void Close(QPainter& painter, const QRectF& box, const QColor& ink);
void Add(QPainter& painter, const QRectF& box, const QColor& ink);
void Delete(QPainter& painter, const QRectF& box, const QColor& ink);
void Import(QPainter& painter, const QRectF& box, const QColor& ink);
void Export(QPainter& painter, const QRectF& box, const QColor& ink);
void Up(QPainter& painter, const QRectF& box, const QColor& ink);
void Down(QPainter& painter, const QRectF& box, const QColor& ink);
void Clear(QPainter& painter, const QRectF& box, const QColor& ink);
void Effects(QPainter& painter, const QRectF& box, const QColor& ink);
void SideLight(QPainter& painter, const QRectF& box, const QColor& ink);
void Macro(QPainter& painter, const QRectF& box, const QColor& ink);
void SingleKey(QPainter& painter, const QRectF& box, const QColor& ink);
void Media(QPainter& painter, const QRectF& box, const QColor& ink);
void Combination(QPainter& painter, const QRectF& box, const QColor& ink);
void Chevron(QPainter& painter, const QRectF& box, const QColor& ink);
void Warning(QPainter& painter, const QRectF& box, const QColor& ink);
// The program's mark: a keycap on an accent tile; readable down to 16 px.
void Logo(QPainter& painter, const QRectF& box);
}  // namespace icons

}  // namespace uiresgen
