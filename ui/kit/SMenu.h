#pragma once

#include <pugixml.hpp>

#include <QMenu>

#include <string_view>

namespace kit {

class SHostWnd;

// A pop-up menu from menu XML; each item carries its command id, and may carry a name and an
// icon (an image resource or a skin):
//   <menu>
//     <item id="1" text="Check for firmware upgrade" icon="main:more_menu_png"/>
//     <sep/>
//     <menu text="Language"><item id="7" name="jp" text="English"/></menu>
//   </menu>
// Texts are translated. Items without a usable id are traced and left out. A chosen item with
// a name reaches its owner as a command event of that name and id (as a control would), any
// other as a menu command.
class SMenu {
public:
    // From the menu resource "type:name"; false (traced) when it is missing or malformed.
    bool LoadMenu(std::wstring_view reference);
    void Load(const pugi::xml_node& root);

    QMenu& Menu() { return menu_; }
    // The command id of an action of the menu, 0 for none.
    static int CommandOf(const QAction* action);
    // Shows the menu at `screenPos` and sends the chosen command to the owner.
    void Popup(const QPoint& screenPos, SHostWnd& owner);
    // Shows the menu at the button `anchor` (see PopupPosition) and sends the chosen command.
    void PopupAt(const QWidget& anchor, SHostWnd& owner);

private:
    static void Fill(QMenu& menu, const pugi::xml_node& node);

    QMenu menu_;
};

}  // namespace kit
