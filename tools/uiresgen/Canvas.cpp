#include "Canvas.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace uiresgen {

bool SavePicture(const QString& folder, const PictureSpec& spec, const StatePainter& paint) {
    const QSize logical(spec.cell.width() * spec.states, spec.cell.height());
    QImage image(logical * spec.scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(spec.scale, spec.scale);
        for (int state = 0; state < spec.states; ++state) {
            const QRectF cell(QPointF(state * spec.cell.width(), 0), QSizeF(spec.cell));
            painter.save();
            painter.setClipRect(cell);
            paint(painter, cell, state);
            painter.restore();
        }
    }
    const QString suffix =
        spec.scale == 1 ? QStringLiteral(".png") : QStringLiteral("@%1x.png").arg(spec.scale);
    const QString path = folder + "/" + spec.name + suffix;
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path);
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
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void UseIconPen(QPainter& painter, const QColor& color, qreal width) {
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

}  // namespace uiresgen
