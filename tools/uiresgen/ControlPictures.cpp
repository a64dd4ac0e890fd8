/*
 * Draws the state strips of the program's controls as PNG files under "image/" through
 * SavePicture. Each Write function pairs a PictureSpec with a lambda that paints one state per
 * cell and picks palette colours by state index, so the order of each fills or inks array must
 * match the state order of that strip. WriteControlPictures runs the groups in turn and stops at
 * the first group that fails. Within a group, the separate SavePicture results are either chained
 * with && or all computed first and then combined.
 */
#include "ControlPictures.h"

#include <QPainter>

#include <vector>

#include "Canvas.h"
#include "Icons.h"
#include "Palette.h"

namespace uiresgen {
namespace {

using palette::Faded;

// Button states of the kit: normal, hovered, pressed, disabled.
enum ButtonState { kNormal, kHovered, kPressed, kDisabled };

// One square icon button: its path under "image/", its side in logical pixels, the icon it shows
// and the fill of its hovered state.
struct IconButton {
    const char* name;
    int size;
    Icon icon;
    QColor hoverFill;  // the danger buttons turn red
};

// Four states of size x size. The icon always sits in a 20 px box at the cell centre, so in a 28
// px button it spans 4 to 24 on both axes.
bool WriteIconButton(const QString& folder, const IconButton& button) {
    const PictureSpec spec{QStringLiteral("image/") + button.name, {button.size, button.size}, 4};
    return SavePicture(folder, spec, [&button](QPainter& painter, const QRectF& cell, int state) {
        const QRectF face = cell.adjusted(1, 1, -1, -1);
        QColor ink = palette::Caption();
        // The normal state draws no background, only the icon in the caption colour. Hovered and
        // pressed add a rounded face inset 1 px from the cell.
        if (state == kHovered) {
            RoundedBox(painter, face, 6, button.hoverFill);
            ink = palette::Text();
        } else if (state == kPressed) {
            RoundedBox(painter, face, 6, Faded(palette::Accent(), 0.25));
            ink = palette::Accent();
        } else if (state == kDisabled) {
            // Disabled keeps the normal look without a face; only the ink passes through Faded at
            // 0.4.
            ink = Faded(ink, 0.4);
        }
        const qreal icon = 20;
        const QRectF box(cell.center().x() - icon / 2, cell.center().y() - icon / 2, icon, icon);
        // The button is captured by reference, and the lambda is used only inside this SavePicture
        // call.
        button.icon(painter, box, ink);
    });
}

bool WriteIconButtons(const QString& folder) {
    const QColor raised = palette::Raised();
    // The title-bar buttons are 32 px and the list tool buttons 28 px. Only state_close hovers in
    // the Recording colour; all the others hover in Raised.
    const std::vector<IconButton> buttons = {
        {"more_menu", 32, icons::More, raised},
        {"state_min", 32, icons::Minimise, raised},
        {"state_close", 32, icons::Close, palette::Recording()},
        {"state_add", 28, icons::Add, raised},
        {"state_del", 28, icons::Delete, raised},
        {"state_import", 28, icons::Import, raised},
        {"state_export", 28, icons::Export, raised},
        {"state_up", 28, icons::Up, raised},
        {"state_down", 28, icons::Down, raised},
        {"state_clear", 28, icons::Clear, raised}};
    // Returns at the first button that fails, so the buttons after it in the list are not written.
    for (const IconButton& button : buttons) {
        if (!WriteIconButton(folder, button)) {
            return false;
        }
    }
    return true;
}

// Fill and border of a text button in each state.
struct ButtonTone {
    // fill, hoverFill and pressedFill are used for states 0 to 2. The disabled state reuses fill,
    // faded, and the border applies to every state.
    QColor fill, hoverFill, pressedFill, border;
};

bool WriteTextButton(const QString& folder, const char* name, const ButtonTone& tone) {
    // Four states of 112 x 32. The fills array is indexed directly by state, so its order must
    // match ButtonState.
    const PictureSpec spec{QStringLiteral("image/") + name, {112, 32}, 4};
    return SavePicture(folder, spec, [&tone](QPainter& painter, const QRectF& cell, int state) {
        const QColor fills[] = {tone.fill, tone.hoverFill, tone.pressedFill, Faded(tone.fill, 0.4)};
        const QColor border = state == kDisabled ? Faded(tone.border, 0.4) : tone.border;
        RoundedBox(painter, cell, 6, fills[state], border);
    });
}

bool WriteTextButtons(const QString& folder) {
    const QColor accent = palette::Accent();
    // Chained with &&, so a failed button leaves the ones after it unwritten.
    return WriteTextButton(folder, "state_ok",
                           {accent, accent.lighter(115), accent.darker(115), accent}) &&
           WriteTextButton(
               folder, "state_cancel",
               {palette::Raised(), palette::Hover(), palette::Border(), palette::Border()}) &&
           // Quiet until hovered, then red: the factory reset and the dialog's Delete.
           WriteTextButton(folder, "state_button",
                           {palette::Panel(), palette::Recording(),
                            palette::Recording().darker(120), palette::Border()});
}

// Toggles drawn as their whole background: normal, hovered, pressed, checked.
bool WriteToggles(const QString& folder) {
    // State 3 is the checked look: a faint accent fill inside an accent border. States 0 to 2
    // share the normal border.
    const bool segments =
        SavePicture(folder, {QStringLiteral("image/state_color_effects"), {104, 32}, 4},
                    [](QPainter& painter, const QRectF& cell, int state) {
                        const QColor fills[] = {palette::Raised(), palette::Hover(),
                                                palette::Border(), Faded(palette::Accent(), 0.22)};
                        const QColor border = state == 3 ? palette::Accent() : palette::Border();
                        RoundedBox(painter, cell, 6, fills[state], border);
                    });
    const bool record = SavePicture(
        folder, {QStringLiteral("image/state_record"), {150, 32}, 4},
        [](QPainter& painter, const QRectF& cell, int state) {
            const QColor red = palette::Recording();
            const QColor fills[] = {palette::Raised(), palette::Hover(), palette::Border(),
                                    Faded(red, 0.18)};
            // A radius of 16 on a 32-high cell makes both ends fully round.
            RoundedBox(painter, cell, 16, fills[state], state == 3 ? red : palette::Border());
            // The record dot is a circle of radius 6 centred 17 px from the cell's left edge. It
            // is filled red only in the checked state and is an outline otherwise.
            const QPointF dot(cell.left() + 17, cell.center().y());
            painter.setPen(QPen(red, 1.75));
            painter.setBrush(state == 3 ? QBrush(red) : QBrush(Qt::NoBrush));
            painter.drawEllipse(dot, 6, 6);
        });
    // The kit's eight check states: unchecked normal, hovered, pressed, disabled; then checked.
    const bool radio = SavePicture(
        folder, {QStringLiteral("image/state_color_select"), {18, 18}, 8},
        [](QPainter& painter, const QRectF& cell, int state) {
            // States 0 to 3 are unchecked and 4 to 7 are checked, and each half runs normal,
            // hovered, pressed, disabled. For example, state 6 is checked and pressed, giving an
            // accent ring with an accent dot at full opacity.
            const bool checked = state >= 4;
            const int look = state % 4;
            QColor ring = look == 1 || look == 2 ? palette::Accent() : palette::Caption();
            if (checked) {
                ring = palette::Accent();
            }
            // The disabled look fades both the ring and the dot to 0.4. The face fill stays Raised
            // in every state.
            const qreal opacity = look == 3 ? 0.4 : 1.0;
            const QPointF centre = cell.center();
            painter.setPen(QPen(Faded(ring, opacity), 1.5));
            painter.setBrush(palette::Raised());
            painter.drawEllipse(centre, 7, 7);
            if (checked) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Faded(palette::Accent(), opacity));
                painter.drawEllipse(centre, 3.5, 3.5);
            }
        });
    // All three pictures are written before the results are combined, so one failure does not skip
    // the others. The group still reports false if any of them failed.
    return segments && record && radio;
}

bool WriteTabs(const QString& folder) {
    const bool items =
        SavePicture(folder, {QStringLiteral("image/state_func_bg"), {182, 40}, 3},
                    [](QPainter& painter, const QRectF& cell, int state) {
                        // State 0 draws nothing, leaving the tab transparent. State 1 fills
                        // everything except the bottom row. State 2 fills the panel colour and
                        // adds a 2 px accent bar along the top.
                        if (state == 1) {
                            painter.fillRect(cell.adjusted(0, 0, 0, -1), palette::Raised());
                        } else if (state == 2) {
                            painter.fillRect(cell, palette::Panel());
                            painter.fillRect(QRectF(cell.left(), cell.top(), cell.width(), 2),
                                             palette::Accent());
                        }
                    });
    const bool head =
        SavePicture(folder, {QStringLiteral("image/state_funcc_bg"), {728, 40}, 1},
                    [](QPainter& painter, const QRectF& cell, int) {
                        // A single state, so the cell starts at x = 0 and the absolute y of 39
                        // puts the 1 px border on the last row of the 40 px height.
                        painter.fillRect(cell, palette::Window());
                        painter.fillRect(QRectF(0, 39, cell.width(), 1), palette::Border());
                    });
    const std::vector<Icon> pages = {icons::Macro, icons::SingleKey, icons::Media,
                                     icons::Combination};
    // Unlike the other strips, the four cells hold four different icons, one per page, all in
    // accent. The order of pages sets the cell order, and it needs at least as many entries as the
    // strip has states.
    const bool tabIcons =
        SavePicture(folder, {QStringLiteral("image/ioc_func_macro"), {20, 20}, 4},
                    [&pages](QPainter& painter, const QRectF& cell, int state) {
                        pages[static_cast<std::size_t>(state)](painter, cell, palette::Accent());
                    });
    return items && head && tabIcons;
}

bool WriteComboBox(const QString& folder) {
    const bool frame =
        SavePicture(folder, {QStringLiteral("image/cbox_profile_normal"), {240, 32}, 4},
                    [](QPainter& painter, const QRectF& cell, int state) {
                        const QColor borders[] = {palette::Border(), palette::Caption(),
                                                  palette::Accent(), Faded(palette::Border(), 0.4)};
                        // In the disabled state (3) both the border and the fill are faded. The
                        // other states change only the border.
                        const QColor fill =
                            state == kDisabled ? Faded(palette::Raised(), 0.4) : palette::Raised();
                        RoundedBox(painter, cell, 6, fill, borders[state]);
                    });
    const bool arrow =
        SavePicture(folder, {QStringLiteral("image/cbox_profile_ico"), {16, 16}, 4},
                    [](QPainter& painter, const QRectF& cell, int state) {
                        const QColor inks[] = {palette::Caption(), palette::Text(),
                                               palette::Accent(), Faded(palette::Caption(), 0.4)};
                        icons::Chevron(painter, cell, inks[state]);
                    });
    // A two-state strip: the hover fill in state 0 and a faint accent fill in state 1, each inset
    // 2 px horizontally and 1 px vertically.
    const bool item =
        SavePicture(folder, {QStringLiteral("image/cbox_profile_selected"), {200, 28}, 2},
                    [](QPainter& painter, const QRectF& cell, int state) {
                        RoundedBox(painter, cell.adjusted(2, 1, -2, -1), 4,
                                   state == 0 ? palette::Hover() : Faded(palette::Accent(), 0.25));
                    });
    return frame && arrow && item;
}

bool WriteSlider(const QString& folder) {
    // Returns a painter for a 4 px high rounded line, centred vertically and inset 1 px at each
    // end. The background and the filled part of the bar are the same shape in two colours.
    const auto groove = [](QColor color) {
        return [color](QPainter& painter, const QRectF& cell, int) {
            const QRectF line(cell.left() + 1, cell.center().y() - 2, cell.width() - 2, 4);
            RoundedBox(painter, line, 2, color);
        };
    };
    const QSize size(320, 28);
    // Scale 1 writes a single file with no @2x twin. The two grooves are chained, so the position
    // bar is skipped if the background fails.
    const bool bar = SavePicture(folder, {QStringLiteral("image/bg_progress_bg"), size, 1},
                                 groove(palette::Border())) &&
                     SavePicture(folder, {QStringLiteral("image/bg_progress_pos"), size, 1},
                                 groove(palette::Accent()));
    const bool thumb =
        SavePicture(folder, {QStringLiteral("image/state_progres_thum"), {18, 18}, 4},
                    [](QPainter& painter, const QRectF& cell, int state) {
                        // The thumb grows from radius 6.5 to 7.5 when hovered or pressed and is
                        // filled with accent only while pressed.
                        const qreal radius = state == kHovered || state == kPressed ? 7.5 : 6.5;
                        const qreal opacity = state == kDisabled ? 0.4 : 1.0;
                        painter.setPen(QPen(Faded(palette::Accent(), opacity), 2));
                        painter.setBrush(state == kPressed ? palette::Accent() : palette::Text());
                        painter.drawEllipse(cell.center(), radius, radius);
                    });
    return bar && thumb;
}

bool WriteCapture(const QString& folder) {
    // Two states of 400 x 160: a dashed caption outline on the window colour, and then the same
    // outline in accent over a faint accent fill.
    return SavePicture(
        folder, {QStringLiteral("image/state_capture"), {400, 160}, 2},
        [](QPainter& painter, const QRectF& cell, int state) {
            const QColor ink = state == 0 ? palette::Caption() : palette::Accent();
            painter.setPen(QPen(ink, 1.5, Qt::DashLine));
            painter.setBrush(state == 0 ? palette::Window() : Faded(palette::Accent(), 0.08));
            painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 10, 10);
        });
}

}  // namespace

bool WriteControlPictures(const QString& folder) {
    return WriteIconButtons(folder) && WriteTextButtons(folder) && WriteToggles(folder) &&
           WriteTabs(folder) && WriteComboBox(folder) && WriteSlider(folder) &&
           WriteCapture(folder);
}

}  // namespace uiresgen
