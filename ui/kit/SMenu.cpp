/*
 * Builds a QMenu from menu XML and sends the chosen item to a host window. Fill walks the element
 * children recursively: "sep" adds a separator, "menu" a translated submenu filled from that
 * element, and "item" an action that holds its id as data along with its name, icon and enabled
 * state. Popup runs the menu, reads back the id and delivers it either as a named command event or
 * as a menu command.
 */
#include "ui/kit/SMenu.h"

#include <QPainter>
#include <QScreen>

#include "platform/Trace.h"
#include "ui/kit/PopupPlace.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SHostWnd.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

QString TranslatedText(const pugi::xml_node& node) {
    const auto attribute = node.attribute("text");
    // The "text" attribute wins, else the element's own text; it is translated with an empty
    // context.
    const std::wstring text = Widen(attribute ? attribute.value() : node.text().get());
    SApplication* app = SApplication::Current();
    return ToQString(app ? app->Translators().Translate(L"", text) : text);
}

// An image resource ("type:name") or a skin (its first state).
QIcon IconOf(const std::wstring& reference) {
    SApplication* app = SApplication::Current();
    // An empty reference or no application gives a null icon, which Fill leaves unset.
    if (reference.empty() || !app) {
        return {};
    }
    // A skin of that name wins over an image resource; its state 0 is drawn onto a transparent
    // pixmap of the skin's size.
    if (SkinPtr skin = app->Skins().Find(reference)) {
        QPixmap state(skin->Size());
        state.fill(Qt::transparent);
        QPainter painter(&state);
        skin->Draw(painter, state.rect(), 0);
        return QIcon(state);
    }
    const QPixmap image = app->LoadImage(reference);
    return image.isNull() ? QIcon() : QIcon(image);
}

}  // namespace

bool SMenu::LoadMenu(std::wstring_view reference) {
    // Cleared first, so a failed load leaves the menu empty rather than keeping the old items.
    menu_.clear();
    SApplication* app = SApplication::Current();
    pugi::xml_document document;
    if (!app || !app->LoadXml(document, reference)) {
        return false;
    }
    Load(document.document_element());
    return true;
}

void SMenu::Load(const pugi::xml_node& root) {
    menu_.clear();
    Fill(menu_, root);
}

void SMenu::Fill(QMenu& menu, const pugi::xml_node& node) {
    for (const auto& child : node.children()) {
        // Comments and text nodes are skipped.
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string_view tag = child.name();
        if (tag == "sep") {
            menu.addSeparator();
        } else if (tag == "menu") {
            Fill(*menu.addMenu(TranslatedText(child)), child);
        } else if (tag == "item") {
            const auto id = ParseInt(Widen(child.attribute("id").value()));
            // Ids of 0 or below are refused because 0 means "nothing chosen" to CommandOf and
            // Popup.
            if (!id || *id <= 0) {
                platform::Trace("kit: menu item '%s' has no usable id; left out\n",
                                child.attribute("text").value());
                continue;
            }
            QAction* action = menu.addAction(TranslatedText(child));
            action->setData(*id);
            action->setObjectName(QString::fromUtf8(child.attribute("name").value()));
            const QIcon icon = IconOf(Widen(child.attribute("icon").value()));
            if (!icon.isNull()) {
                action->setIcon(icon);
            }
            // "disable" as true or 1 disables the item; without it the item is enabled.
            action->setEnabled(!child.attribute("disable").as_bool());
        } else {
            platform::Trace("kit: menu has an unknown element <%s>; skipped\n", child.name());
        }
    }
}

int SMenu::CommandOf(const QAction* action) {
    // Actions without an id, such as separators and submenu entries, give 0.
    return action ? action->data().toInt() : 0;
}

void SMenu::Popup(const QPoint& screenPos, SHostWnd& owner) {
    const QAction* chosen = menu_.exec(screenPos);
    const int command = CommandOf(chosen);
    // A dismissed menu gives a null action, so nothing is sent.
    if (command == 0) {
        return;
    }
    // An item without a name reaches OnMenuCommand; one with a name becomes a command event that
    // carries both its id and its name.
    if (chosen->objectName().isEmpty()) {
        owner.OnMenuCommand(command);
        return;
    }
    Event event = owner.MakeEvent(EventKind::Command);
    event.id = command;
    event.name = ToWString(chosen->objectName());
    owner.OnEvent(event);
}

void SMenu::PopupAt(const QWidget& anchor, SHostWnd& owner) {
    // The anchor's rectangle in screen coordinates, the menu's size and the screen's work area go
    // to PopupPosition to place the menu.
    const QRect button(anchor.mapToGlobal(QPoint()), anchor.size());
    const QRect available = anchor.screen()->availableGeometry();
    Popup(PopupPosition(button, menu_.sizeHint(), available), owner);
}

}  // namespace kit
