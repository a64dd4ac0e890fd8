/*
 * Draws the full-size keyboard once per KeyLook, each picture being the deck plus every key of
 * FullSizeKeyboard() placed by a default KeyboardScale. It then writes coords.xml, listing the
 * same keys with the same cells. Pictures and file share one scale and one key list, so each rect
 * in the file covers that key's cap in every look. WriteKeyboard runs these steps in a fixed order
 * and stops at the first that fails.
 */
#include "KeyboardPictures.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QXmlStreamWriter>

#include "Canvas.h"
#include "KeyboardGeometry.h"
#include "Palette.h"

namespace uiresgen {
namespace {

enum class KeyLook { Normal, Hovered, Assigned, Pressed };

// Each cap sits 2 px inside its cell on every side, which leaves a 4 px gap between neighbouring
// keys.
constexpr qreal kCapInset = 2;
constexpr qreal kCapRadius = 5;

void DrawLegend(QPainter& painter, const QRectF& cap, const KeyGeometry& key, const QColor& ink) {
    const QString legend = QString::fromUtf8(key.legend);
    QFont font = painter.font();
    // A single-line legend longer than three characters, such as "Enter", gets the smaller 11 px
    // size so it fits the cap; "F1" or "7" get 13 px.
    const bool word = legend.size() > 3 && !legend.contains('\n');
    font.setPixelSize(word ? 11 : 13);
    painter.setFont(font);
    painter.setPen(ink);
    const QStringList lines = legend.split('\n');
    // A two-legend key puts its upper legend in the caption colour in the top half, starting 4 px
    // below the cap top, and its lower legend in the given ink from the centre down.
    if (lines.size() == 2) {
        const QRectF upper(cap.left(), cap.top() + 4, cap.width(), cap.height() / 2 - 4);
        const QRectF lower(cap.left(), cap.center().y(), cap.width(), cap.height() / 2 - 4);
        painter.setPen(palette::Caption());
        painter.drawText(upper, Qt::AlignCenter, lines[0]);
        painter.setPen(ink);
        painter.drawText(lower, Qt::AlignCenter, lines[1]);
        return;
    }
    painter.drawText(cap, Qt::AlignCenter, legend);
}

void DrawKey(QPainter& painter, const QRectF& cell, const KeyGeometry& key, KeyLook look) {
    const QRectF cap = cell.adjusted(kCapInset, kCapInset, -kCapInset, -kCapInset);
    // Normal and Assigned share the plain fill; Assigned only adds its outline and dot after the
    // legend.
    switch (look) {
        case KeyLook::Normal:
        case KeyLook::Assigned:
            RoundedBox(painter, cap, kCapRadius, palette::Raised(), palette::Border());
            break;
        case KeyLook::Hovered:
            RoundedBox(painter, cap, kCapRadius, palette::Hover(), palette::Caption());
            break;
        case KeyLook::Pressed:
            RoundedBox(painter, cap, kCapRadius, palette::Accent(), palette::Accent());
            break;
    }
    // On the accent fill of a pressed key the legend takes the window colour so it stays readable.
    DrawLegend(painter, cap, key, look == KeyLook::Pressed ? palette::Window() : palette::Text());
    if (look == KeyLook::Assigned) {
        // save and restore keep this pen and brush from reaching the next key, which is drawn with
        // the same painter.
        painter.save();
        painter.setPen(QPen(palette::Assigned(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(cap.adjusted(1, 1, -1, -1), kCapRadius - 1, kCapRadius - 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::Assigned());
        painter.drawEllipse(QPointF(cap.right() - 7, cap.top() + 7), 3, 3);
        painter.restore();
    }
}

bool WritePicture(const QString& folder, const char* name, KeyLook look) {
    const KeyboardScale scale;
    // The name is "keyboard/" plus the look's name, and the size comes from the same default scale
    // that WriteCoordinates uses for the rects.
    const PictureSpec spec{QStringLiteral("keyboard/") + name, scale.PictureSize(), 1};
    return SavePicture(folder, spec, [&scale, look](QPainter& painter, const QRectF& cell, int) {
        RoundedBox(painter, cell, 10, palette::Deck(), palette::Border());
        for (const KeyGeometry& key : FullSizeKeyboard()) {
            DrawKey(painter, scale.CellOf(key), key, look);
        }
    });
}

// The kit's colour value of a key's fill: red in the lowest byte, alpha in the highest.
QString KitColor(const QColor& color) {
    // Packs red into bits 0–7 and alpha into bits 24–31: red 1, green 2, blue 3, alpha 255 gives
    // 0xFF030201, written "ff030201". rightJustified pads short values, so alpha 0 with red 0x10
    // becomes "00000010".
    const quint32 value = static_cast<quint32>(color.alpha()) << 24 |
                          static_cast<quint32>(color.blue()) << 16 |
                          static_cast<quint32>(color.green()) << 8 | color.red();
    return QString::number(value, 16).rightJustified(8, '0');
}

bool WriteCoordinates(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    // A negative indent makes the writer use one tab per nesting level.
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeComment(QStringLiteral(" Written by uiresgen with the keyboard pictures. "));
    xml.writeStartElement(QStringLiteral("positions"));
    const KeyboardScale scale;
    for (const KeyGeometry& key : FullSizeKeyboard()) {
        const QRect cell = scale.CellOf(key);
        xml.writeStartElement(QStringLiteral("key"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(key.usage));
        xml.writeAttribute(QStringLiteral("va"), QString::number(key.page));
        xml.writeAttribute(QStringLiteral("name"), KeyName(key));
        xml.writeAttribute(QStringLiteral("color"), KitColor(palette::Raised()));
        // The rect is x,y,width,height in picture pixels: the same cell from CellOf that DrawKey
        // was given.
        xml.writeAttribute(QStringLiteral("rect"), QStringLiteral("%1,%2,%3,%4")
                                                       .arg(cell.x())
                                                       .arg(cell.y())
                                                       .arg(cell.width())
                                                       .arg(cell.height()));
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    // False when the file could not be opened or when the device reports an error after writing.
    return file.error() == QFile::NoError;
}

}  // namespace

// Because of &&, a failed picture leaves the remaining pictures and coords.xml unwritten.
bool WriteKeyboard(const QString& folder) {
    return WritePicture(folder, "normal", KeyLook::Normal) &&
           WritePicture(folder, "floating", KeyLook::Hovered) &&
           WritePicture(folder, "checked", KeyLook::Assigned) &&
           WritePicture(folder, "pressed", KeyLook::Pressed) &&
           WriteCoordinates(folder + "/keyboard/coords.xml");
}

}  // namespace uiresgen
