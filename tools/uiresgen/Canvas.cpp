/*
 * Turns a picture spec and a painting callback into PNG files. SavePicture writes the picture at
 * its own scale and, when that scale is not 1, a second file at scale 1. Each write goes through
 * Save, which builds the file name and creates the folders, and then Render, which lays the states
 * side by side and clips each call of the painter to its own cell. RoundedBox and UseIconPen are
 * small helpers that the painters share.
 */
#include "Canvas.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "PngFile.h"

namespace uiresgen {

namespace {

// Draws in logical pixels on an image that is scale times larger. With a 28 x 28 cell, 4 states
// and scale 2, the image is 224 x 56, while the painter still sees cells 28 wide at x = 0, 28, 56
// and 84.
QImage Render(const PictureSpec& spec, int scale, const StatePainter& paint) {
    const QSize logical(spec.cell.width() * spec.states, spec.cell.height());
    QImage image(logical * scale, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so any area a painter leaves blank stays see-through in the file.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    for (int state = 0; state < spec.states; ++state) {
        const QRectF cell(QPointF(state * spec.cell.width(), 0), QSizeF(spec.cell));
        // Save and restore keep one state's clip, pen and brush from leaking into the next cell,
        // and the clip stops a painter from drawing over its neighbours.
        painter.save();
        painter.setClipRect(cell);
        paint(painter, cell, state);
        painter.restore();
    }
    return image;
}

bool Save(const QString& folder, const PictureSpec& spec, int scale, const StatePainter& paint) {
    const QString suffix =
        scale == 1 ? QStringLiteral(".png") : QStringLiteral("@%1x.png").arg(scale);
    const QString path = folder + "/" + spec.name + suffix;
    // Creates any folders named inside spec.name, such as "image/", before writing. If mkpath
    // fails, the file is not written and the result is false.
    return QDir().mkpath(QFileInfo(path).path()) && WritePng(Render(spec, scale, paint), path);
}

}  // namespace

// The first failure ends the call: when the scaled file fails, the 1x twin is not attempted.
bool SavePicture(const QString& folder, const PictureSpec& spec, const StatePainter& paint) {
    // A picture for high-density screens gets a twin drawn at 1x: on a normal screen the
    // program decodes a quarter of the pixels, and strokes fall on whole pixels.
    return Save(folder, spec, spec.scale, paint) &&
           (spec.scale == 1 || Save(folder, spec, 1, paint));
}

void RoundedBox(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                const QColor& border) {
    painter.save();
    if (border.isValid()) {
        painter.setPen(QPen(border, 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    // The half-pixel inset centres the 1 px pen on whole pixels at scale 1 and keeps the border
    // inside rect rather than half outside it.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void UseIconPen(QPainter& painter, const QColor& color, qreal width) {
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

}  // namespace uiresgen
