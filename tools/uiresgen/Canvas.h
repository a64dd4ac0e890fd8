#pragma once

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace uiresgen {

// Paints one state of a picture into `cell`, in logical pixels.
using StatePainter = std::function<void(QPainter& painter, const QRectF& cell, int state)>;

// One picture file: `states` cells of `cell` logical pixels side by side, drawn at `scale`.
// Pictures at scale 2 go to "<name>@2x.png", which Qt loads with a device pixel ratio of 2, and
// get a twin "<name>.png" drawn at scale 1 (Qt's naming of the two).
struct PictureSpec {
    QString name;  // path under the output folder, without ".png"
    QSize cell;
    int states = 1;
    int scale = 2;
};

// Writes the picture; false when the file cannot be written.
bool SavePicture(const QString& folder, const PictureSpec& spec, const StatePainter& paint);

// A rounded box with a 1 px border inside `rect` (no border when `border` is invalid).
void RoundedBox(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                const QColor& border = QColor());

// The pen of line icons: 1.75 px, round caps and joins.
void UseIconPen(QPainter& painter, const QColor& color, qreal width = 1.75);

}  // namespace uiresgen
