/*
 * Draws the window-level pictures: the main window and key function dialog backgrounds, the
 * dialog's list and chip backgrounds, the logo and small icons, and the assigned-key legend. Each
 * picture is one SavePicture call with a name, a pixel size and a routine that paints the given
 * cell. The painted rectangles are fixed numbers that have to agree with the layouts' own
 * rectangles. WriteWindowPictures runs the groups in order and stops at the first one that fails.
 */
#include "WindowPictures.h"

#include <QPainter>

#include <vector>

#include "Canvas.h"
#include "Icons.h"
#include "Palette.h"

namespace uiresgen {
namespace {

using palette::Faded;

// The frameless window's own edge.
void WindowEdge(QPainter& painter, const QRectF& cell) {
    // The half-pixel inset puts the 1 px pen on pixel centres, so the edge is one crisp pixel row
    // and column inside the picture rather than being split across two.
    painter.setPen(QPen(palette::Border(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
}

void Card(QPainter& painter, const QRectF& rect) {
    RoundedBox(painter, rect, 8, palette::Panel(), palette::Border());
}

// The main window, 1200 x 680: title bar, the keyboard card, the effect and side light cards
// and the status strip. The rectangles are those of uires/layout/main.xml.
bool WriteMainBackground(const QString& folder) {
    return SavePicture(folder, {QStringLiteral("image/table_main_bg"), {1200, 680}, 1},
                       [](QPainter& painter, const QRectF& cell, int) {
                           painter.fillRect(cell, palette::Window());
                           // The title bar spans y 0 to 40, with a 1 px border line at y 40; the
                           // cards start at y 52, below it.
                           painter.fillRect(QRectF(0, 0, 1200, 40), palette::Panel());
                           painter.fillRect(QRectF(0, 40, 1200, 1), palette::Border());
                           // The cards keep a 16 px outer margin and 12 px gaps. 16 + 1168 = 1184
                           // leaves 16 px on the right. 52 + 384 + 12 = 448 starts the lower row.
                           // 16 + 760 + 12 = 788 starts the side light card. 448 + 184 + 12 = 644
                           // is where the status strip begins.
                           Card(painter, QRectF(16, 52, 1168, 384));
                           Card(painter, QRectF(16, 448, 760, 184));
                           Card(painter, QRectF(788, 448, 396, 184));
                           painter.fillRect(QRectF(0, 644, 1200, 36), palette::Panel());
                           painter.fillRect(QRectF(0, 644, 1200, 1), palette::Border());
                           // Drawn last so the edge stays on top of the title bar and the status
                           // strip.
                           WindowEdge(painter, cell);
                       });
}

// The key function dialog, 760 x 520, and its page background, 728 x 368 under the tab row.
bool WriteDialogBackgrounds(const QString& folder) {
    // dialog and page are each attempted regardless of the other's result, and all four results
    // are combined only at the end.
    const bool dialog = SavePicture(folder, {QStringLiteral("image/macro_bg"), {760, 520}, 1},
                                    [](QPainter& painter, const QRectF& cell, int) {
                                        painter.fillRect(cell, palette::Window());
                                        painter.fillRect(QRectF(0, 0, 760, 44), palette::Panel());
                                        painter.fillRect(QRectF(0, 44, 760, 1), palette::Border());
                                        WindowEdge(painter, cell);
                                    });
    const bool page = SavePicture(
        folder, {QStringLiteral("image/win_macro_bg"), {728, 368}, 1},
        [](QPainter& painter, const QRectF& cell, int) {
            painter.fillRect(cell, palette::Panel());
            painter.setPen(QPen(palette::Border(), 1));
            // The page frame is open at the top: only the left, bottom and right edges are drawn,
            // so it joins the tab row above. The .5 offsets keep each 1 px line on a single pixel.
            painter.drawPolyline(QPolygonF({{0.5, 0}, {0.5, 367.5}, {727.5, 367.5}, {727.5, 0}}));
        });
    // One routine serves both list boxes, which differ only in size.
    const auto listBox = [](QPainter& painter, const QRectF& cell, int) {
        RoundedBox(painter, cell, 6, palette::Window(), palette::Border());
    };
    const bool lists =
        SavePicture(folder, {QStringLiteral("image/bg_macro_group"), {208, 220}, 1}, listBox) &&
        SavePicture(folder, {QStringLiteral("image/image_bg_macro_content"), {484, 220}, 1},
                    listBox);
    const bool chip =
        SavePicture(folder, {QStringLiteral("image/bg_macr_keys"), {240, 28}, 1},
                    [](QPainter& painter, const QRectF& cell, int) {
                        // A radius of 14 is half the 28 px height, which gives the chip round
                        // ends; the fill uses the assigned colour at 12 % opacity and the border
                        // uses it at 70 %.
                        RoundedBox(painter, cell, 14, Faded(palette::Assigned(), 0.12),
                                   Faded(palette::Assigned(), 0.7));
                    });
    return dialog && page && lists && chip;
}

bool WriteIcons(const QString& folder) {
    // Adapts an Icon, which takes a colour, to the routine SavePicture expects, with the colour
    // fixed to the accent.
    const auto accentIcon = [](Icon icon) {
        return [icon](QPainter& painter, const QRectF& cell, int) {
            icon(painter, cell, palette::Accent());
        };
    };
    const auto logo = [](QPainter& painter, const QRectF& cell, int) {
        icons::Logo(painter, cell);
    };
    // One logo routine draws both the 256 px logo and the 24 px title bar icon; the chain stops at
    // the first picture that fails.
    return SavePicture(folder, {QStringLiteral("image/logo"), {256, 256}, 1, 1}, logo) &&
           SavePicture(folder, {QStringLiteral("image/table_main_icon"), {24, 24}, 1}, logo) &&
           SavePicture(folder, {QStringLiteral("image/icon_color_effects"), {20, 20}, 1},
                       accentIcon(icons::Effects)) &&
           SavePicture(folder, {QStringLiteral("image/ioc_func_rgb"), {20, 20}, 1},
                       accentIcon(icons::SideLight)) &&
           SavePicture(folder, {QStringLiteral("image/msgicon"), {40, 40}, 1},
                       [](QPainter& painter, const QRectF& cell, int) {
                           icons::Warning(painter, cell, palette::Assigned());
                       });
}

// The legend of an assigned key: a small keycap with the amber outline and dot.
bool WriteKeyLegend(const QString& folder) {
    return SavePicture(folder, {QStringLiteral("image/img_keboard_demo"), {24, 20}, 1},
                       [](QPainter& painter, const QRectF& cell, int) {
                           // A small copy of DrawKey's Assigned look: the cap is inset 1 px, the
                           // 1.5 px outline is inset by half its width so the stroke stays inside
                           // the cap, and a dot of radius 2 sits 5 px from the top-right corner.
                           const QRectF cap = cell.adjusted(1, 1, -1, -1);
                           RoundedBox(painter, cap, 4, palette::Raised());
                           painter.setPen(QPen(palette::Assigned(), 1.5));
                           painter.setBrush(Qt::NoBrush);
                           painter.drawRoundedRect(cap.adjusted(0.75, 0.75, -0.75, -0.75), 3.5,
                                                   3.5);
                           painter.setPen(Qt::NoPen);
                           painter.setBrush(palette::Assigned());
                           painter.drawEllipse(QPointF(cap.right() - 5, cap.top() + 5), 2, 2);
                       });
}

}  // namespace

bool WriteWindowPictures(const QString& folder) {
    // The order is fixed, and && skips the later groups once one fails.
    return WriteMainBackground(folder) && WriteDialogBackgrounds(folder) && WriteIcons(folder) &&
           WriteKeyLegend(folder);
}

}  // namespace uiresgen
