/*
 * Turns a colour table into the application-wide look for stock Qt widgets. Read resolves the
 * named colours and fills gaps from related ones, PaletteOf maps them onto Qt palette roles, and
 * StyleSheetOf builds the menu and tooltip rules. UseSkinColours runs these in that order and
 * installs the Fusion style, then the palette, then the style sheet on the running QApplication.
 */
#include "ui/kit/AppLook.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include <optional>

#include "ui/kit/ValueTables.h"

namespace kit {
namespace {

// The eight colours the look is built from, each already resolved to a concrete value.
struct SkinColours {
    QColor window, panel, raised, border, text, caption, accent, selection;
};

// Null unless both "window" and "text" resolve; the rest fall back along a chain. For example, a
// table with only window, text and accent gives panel = raised = border = window, caption = text
// and selection = accent.
std::optional<SkinColours> Read(const ColorTable& colors) {
    const auto window = colors.Resolve(L"window");
    const auto text = colors.Resolve(L"text");
    if (!window || !text) {
        return std::nullopt;
    }
    const auto named = [&colors](const wchar_t* name, const QColor& fallback) {
        return colors.Resolve(name).value_or(fallback);
    };
    const QColor panel = named(L"panel", *window);
    const QColor accent = named(L"accent", *text);
    return SkinColours{*window,
                       panel,
                       named(L"raised", panel),
                       named(L"border", panel),
                       *text,
                       named(L"caption", *text),
                       accent,
                       named(L"selection", accent)};
}

// Window is filled with the panel colour, not the skin's window colour, which only darkens Dark
// and Shadow; Base, Button and ToolTipBase take the raised colour.
QPalette PaletteOf(const SkinColours& skin) {
    QPalette palette;
    palette.setColor(QPalette::Window, skin.panel);
    palette.setColor(QPalette::WindowText, skin.text);
    palette.setColor(QPalette::Base, skin.raised);
    palette.setColor(QPalette::AlternateBase, skin.panel);
    palette.setColor(QPalette::ToolTipBase, skin.raised);
    palette.setColor(QPalette::ToolTipText, skin.text);
    palette.setColor(QPalette::PlaceholderText, skin.caption);
    palette.setColor(QPalette::Text, skin.text);
    palette.setColor(QPalette::Button, skin.raised);
    palette.setColor(QPalette::ButtonText, skin.text);
    palette.setColor(QPalette::BrightText, skin.text);
    // lighter(130) returns the border colour 30 % brighter, while Midlight and Mid take the border
    // unchanged.
    palette.setColor(QPalette::Light, skin.border.lighter(130));
    palette.setColor(QPalette::Midlight, skin.border);
    palette.setColor(QPalette::Mid, skin.border);
    palette.setColor(QPalette::Dark, skin.window);
    palette.setColor(QPalette::Shadow, skin.window);
    palette.setColor(QPalette::Highlight, skin.selection);
    palette.setColor(QPalette::HighlightedText, skin.text);
    palette.setColor(QPalette::Link, skin.accent);
    palette.setColor(QPalette::LinkVisited, skin.accent);
    // Disabled: the normal colours at 40 %, over the panel.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        // Only the three text roles get a disabled variant; it keeps the text hue at alpha 0.4, so
        // it blends with whatever lies beneath.
        QColor faded = skin.text;
        faded.setAlphaF(0.4f);
        palette.setColor(QPalette::Disabled, role, faded);
    }
    return palette;
}

// Disabled menu items use the caption colour at alpha 0.4, written with HexArgb because plain
// name() drops the alpha; the other colours go in as opaque hex. %3 (border) is used by three
// rules and %2 (text) by two, and arg fills every occurrence of a placeholder.
QString StyleSheetOf(const SkinColours& skin) {
    QColor disabled = skin.caption;
    disabled.setAlphaF(0.4f);
    return QStringLiteral(
               "QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
               "QMenu::item { padding: 6px 24px 6px 12px; border-radius: 4px; }"
               "QMenu::item:selected { background: %4; }"
               "QMenu::item:disabled { color: %5; }"
               "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }"
               "QMenu::icon { padding-left: 8px; }"
               "QToolTip { background: %6; color: %2; border: 1px solid %3; padding: 4px; }")
        .arg(skin.panel.name(), skin.text.name(), skin.border.name(), skin.selection.name(),
             disabled.name(QColor::HexArgb), skin.raised.name());
}

}  // namespace

// Does nothing unless the table has window and text and a QApplication is running. The palette is
// set after the style, so it is the palette in force rather than the new style's standard one.
void UseSkinColours(const ColorTable& colors) {
    const auto skin = Read(colors);
    // qobject_cast yields null for a plain QCoreApplication, which has no widgets to restyle.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!skin || !app) {
        return;
    }
    // The style that draws with the palette whatever the desktop's theme would choose.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QApplication::setPalette(PaletteOf(*skin));
    app->setStyleSheet(StyleSheetOf(*skin));
}

}  // namespace kit
