/*
 * Paints the gallery's picture files with QPainter and writes them as PNGs. Each picture is a
 * horizontal strip of equal cells, one per state, produced by Save from a painter callback that is
 * told its cell and state index. The three groups of pictures are chained with &&, so the first
 * failed write stops everything after it and the overall result is false.
 */
#include "GalleryPictures.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <functional>

namespace {

using Painter = std::function<void(QPainter&, const QRect& cell, int state)>;

// The strip is `states` cells wide: button.png with 4 states of 64 x 28 becomes 256 x 28, and
// state 2 is painted in the cell starting at x = 128. The same painter is passed to every call, so
// pen, brush and composition mode set for one state carry into the next.
bool Save(const QString& folder, const char* name, int states, QSize cell, const Painter& paint) {
    QImage image(cell.width() * states, cell.height(), QImage::Format_ARGB32);
    // A new ARGB32 image holds undefined pixels, so it is cleared first; anything a callback
    // leaves unpainted stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int state = 0; state < states; ++state) {
        paint(painter, QRect(QPoint(state * cell.width(), 0), cell), state);
    }
    // Painting is finished before the image is written.
    painter.end();
    return image.save(folder + "/" + name);
}

bool SaveKeyboard(const QString& folder) {
    const std::array<QRect, 5> keys = {QRect(10, 10, 40, 30), QRect(60, 10, 40, 30),
                                       QRect(110, 10, 40, 30), QRect(130, 20, 40, 30),
                                       QRect(10, 50, 160, 30)};
    // Builds a callback that fills the whole cell with one colour and, when `holes` is set, cuts
    // the key holes; only the normal picture gets holes.
    const auto body = [&keys](QColor color, bool holes) {
        return [&keys, color, holes](QPainter& painter, const QRect& cell, int) {
            painter.fillRect(cell, color);
            if (!holes) {
                return;
            }
            // Clear mode makes each fill erase to transparent whatever its colour; each hole is
            // the key shrunk by kHoleInset per side, so QRect(10, 10, 40, 30) becomes QRect(13,
            // 13, 34, 24).
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            for (const QRect& key : keys) {
                const int inset = gallery::kHoleInset;
                painter.fillRect(key.adjusted(inset, inset, -inset, -inset), Qt::transparent);
            }
            // Restored so that later drawing on this painter blends again instead of erasing.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        };
    };
    const QSize size(240, 100);
    return Save(folder, "kb_normal.png", 1, size,
                body(QColor::fromRgba(gallery::kKeyboardBody), true)) &&
           Save(folder, "kb_hover.png", 1, size,
                body(QColor::fromRgba(gallery::kHoverColor), false)) &&
           Save(folder, "kb_checked.png", 1, size,
                body(QColor::fromRgba(gallery::kCheckedColor), false));
}

// The half-pixel inset keeps the 1-pixel border on pixel centres inside the rectangle.
void Rounded(QPainter& painter, const QRectF& rect, QColor fill, QColor border) {
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

bool SaveControls(const QString& folder) {
    const QColor accent(0x2f, 0x6f, 0xdf);
    const std::array<QColor, 4> button = {QColor(0xe4, 0xe9, 0xf0), QColor(0xd3, 0xe1, 0xf8),
                                          QColor(0xb5, 0xcb, 0xf2), QColor(0xee, 0xee, 0xee)};
    return Save(folder, "button.png", 4, {64, 28},
                [&](QPainter& p, const QRect& cell, int state) {
                    Rounded(p, cell, button[static_cast<size_t>(state)], QColor(0x8a, 0x99, 0xad));
                    p.setPen(QPen(QColor(0x1d, 0x27, 0x33), 2));
                    for (int dot = 0; dot < 3; ++dot) {
                        p.drawPoint(cell.center() + QPoint((dot - 1) * 8, 0));
                    }
                }) &&
           Save(folder, "check.png", 8, {150, 32},
                [&](QPainter& p, const QRect& cell, int state) {
                    // States 0-3 are unchecked and 4-7 checked; within each half, state 1 (or 5)
                    // is darkened by 6 % through darker(106).
                    const bool checked = state >= 4;
                    QColor fill = checked ? QColor(0xdc, 0xe8, 0xfc) : QColor(0xfa, 0xfb, 0xfc);
                    if (state % 4 == 1) {
                        fill = fill.darker(106);
                    }
                    Rounded(p, cell, fill, checked ? accent : QColor(0xb8, 0xc2, 0xcf));
                }) &&
           Save(folder, "icon.png", 8, {16, 16}, [&](QPainter& p, const QRect& cell, int state) {
               p.setPen(QPen(state >= 4 ? accent : QColor(0x8a, 0x99, 0xad), 2));
               p.setBrush(state >= 4 ? accent : QColor(Qt::white));
               p.drawEllipse(QRectF(cell).adjusted(2, 2, -2, -2));
           });
}

bool SaveAnimations(const QString& folder) {
    const QColor accent(0x2f, 0x6f, 0xdf);
    return Save(folder, "anim_in.png", 4, {32, 32},
                [&](QPainter& p, const QRect& cell, int state) {
                    p.setPen(Qt::NoPen);
                    // Across the four frames the colour gets darker (lighter factors 170, 150,
                    // 130, 110) while the radius grows 5, 8.5, 12, 15.5.
                    p.setBrush(accent.lighter(170 - state * 20));
                    const double r = 5 + state * 3.5;
                    p.drawEllipse(QRectF(cell).center(), r, r);
                }) &&
           Save(folder, "anim_out.png", 3, {32, 32},
                [&](QPainter& p, const QRect& cell, int state) {
                    p.setPen(QPen(accent, 2));
                    p.setBrush(Qt::NoBrush);
                    // The outline shrinks over the three frames: radius 14, 10, 6.
                    const double r = 14 - state * 4;
                    p.drawEllipse(QRectF(cell).center(), r, r);
                }) &&
           Save(folder, "tab.png", 3, {100, 36},
                [&](QPainter& p, const QRect& cell, int state) {
                    const std::array<QColor, 3> fill = {QColor(0xe8, 0xec, 0xf1),
                                                        QColor(0xdb, 0xe5, 0xf4), Qt::white};
                    p.fillRect(cell.adjusted(1, 2, -1, 0), fill[static_cast<size_t>(state)]);
                    if (state == 2) {
                        // Only the third state gets a 3-pixel accent strip; cell.bottom() is 35
                        // for a 36-pixel cell, so the strip covers rows 33 to 35.
                        p.fillRect(QRect(cell.left() + 1, cell.bottom() - 2, cell.width() - 2, 3),
                                   accent);
                    }
                }) &&
           Save(folder, "tab_icon.png", 2, {16, 16},
                [&](QPainter& p, const QRect& cell, int state) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(state == 0 ? accent : QColor(0x2f, 0xa8, 0x6f));
                    p.drawRoundedRect(QRectF(cell).adjusted(2, 2, -2, -2), 3, 3);
                }) &&
           Save(folder, "tab_head.png", 1, {10, 36},
                [](QPainter& p, const QRect& cell, int) {
                    p.fillRect(cell, QColor(0xc9, 0xd3, 0xe0));
                }) &&
           Save(folder, "logo.png", 1, {32, 32}, [&](QPainter& p, const QRect& cell, int) {
               Rounded(p, cell, accent, accent.darker());
           });
}

}  // namespace

bool PaintGalleryPictures(const QString& imageFolder) {
    return SaveKeyboard(imageFolder) && SaveControls(imageFolder) && SaveAnimations(imageFolder);
}
