// The three layouts and the two menus built through the kit: they build without complaint,
// carry every control the program looks up with its table id and class, and both
// translations cover every text they show.
#include <QScreen>
#include <QTest>

#include <map>
#include <set>

#include "KitFixture.h"
#include "TestMain.h"
#include "UiresFixture.h"
#include "platform/Trace.h"
#include "ui/kit/SMenu.h"
#include "ui/kit/Text.h"
#include "uires/NamedIds.h"

namespace {

using kit::Widen;

// One control a layout must contain: its name and the class tag it must report through IsClass.
struct Expected {
    const wchar_t* name;
    const wchar_t* tag;
};

// What the main window and the key function dialog look up, with the class they check.
const std::vector<Expected> kMainControls = {{L"title", L"text"},
                                             {L"btn_more", L"imgbtn"},
                                             {L"btn_min", L"button"},
                                             {L"btn_close", L"button"},
                                             {L"img_keyboard", L"cbimg"},
                                             {L"cbx_in_lv", L"combobox"},
                                             {L"cbx_color_effect", L"combobox"},
                                             {L"tab_color_effect", L"tabctrl"},
                                             {L"bar_general_speed_0", L"sliderbar"},
                                             {L"bar_const_brightness_0", L"sliderbar"},
                                             {L"bar_general_speed_1", L"sliderbar"},
                                             {L"bar_const_brightness_1", L"sliderbar"},
                                             {L"bar_const_brightness_2", L"sliderbar"},
                                             {L"bar_general_speed_3", L"sliderbar"},
                                             {L"bar_const_brightness_3", L"sliderbar"},
                                             {L"radio_direction_left_0", L"radio"},
                                             {L"radio_direction_right_0", L"radio"},
                                             {L"radio_loader_left_3", L"radio"},
                                             {L"radio_loader_center_3", L"radio"},
                                             {L"radio_loader_right_3", L"radio"},
                                             {L"cbx_side_color_effect", L"combobox"},
                                             {L"text_side_brightness", L"window"},
                                             {L"bar_side_brightness", L"sliderbar"},
                                             {L"version", L"text"},
                                             {L"btn_restore_factory", L"button"},
                                             {L"tray", L"shellnotifyicon"}};

// What the key function dialog (LAYOUT:macro) must contain, checked against its table id where the
// table has one.
const std::vector<Expected> kDialogControls = {{L"tab_macro_mode_selection", L"tabctrl2"},
                                               {L"macro_group", L"listview"},
                                               {L"key_info", L"mclistview"},
                                               {L"text_recording_keys", L"text"},
                                               {L"edit_macro_repeat_times", L"edit"},
                                               {L"edit_macro_delay_time", L"edit"},
                                               {L"chk_macro_realy_delay", L"radio"},
                                               {L"chk_macro_fixed_delay", L"radio"},
                                               {L"chk_macro_no_delay", L"radio"},
                                               {L"chk_macro_record", L"checkex"},
                                               {L"macro_play_mode", L"combobox"},
                                               {L"chk_single_record", L"checkex"},
                                               {L"edit_single_key", L"text"},
                                               {L"cmb_media_keys", L"combobox"},
                                               {L"cmb_function_keys", L"combobox"},
                                               {L"btnOK", L"button"},
                                               {L"btnDelete", L"button"},
                                               {L"btnCancel", L"button"},
                                               {L"btnMin", L"button"},
                                               {L"btnRestore", L"button"},
                                               {L"groupAdd", L"button"},
                                               {L"groupDel", L"button"},
                                               {L"groupImport", L"button"},
                                               {L"groupExport", L"button"},
                                               {L"item_up", L"button"},
                                               {L"item_down", L"button"},
                                               {L"item_delete", L"button"},
                                               {L"item_clear", L"button"}};

// What the message box layout must contain.
const std::vector<Expected> kMessageBoxControls = {
    {L"msgtitle", L"text"},    {L"msgicon", L"window"},   {L"msgtext", L"text"},
    {L"button1st", L"button"}, {L"button2nd", L"button"}, {L"button3rd", L"button"}};

// Attributes the kit does not read yet; the layouts use them for the look that the kit is
// being taught (dragging by the caption, combo box and slider skins). Everything else that
// the kit traces is a fault of the layouts.
const std::set<std::string> kPendingAttributes = {"dragCaption", "btnSkin", "itemSkin",
                                                  "bkgndSkin",   "posSkin", "thumbSkin"};

// What the kit may say while it builds a layout: an attribute it is still being taught, or
// that the offscreen test platform has no tray.
bool IsExpectedTrace(std::string_view line) {
    // The offscreen platform's missing tray is accepted whatever else the line says.
    if (line.find("no system tray") != std::string_view::npos) {
        return true;
    }
    const auto at = line.find(" ignores attribute ");
    if (at == std::string_view::npos) {
        return false;
    }
    // 19 is the length of " ignores attribute ", so `name` starts at the attribute: for "...
    // ignores attribute btnSkin=x" it is "btnSkin=x", cut at '=' to "btnSkin". Without '=', find
    // gives npos and the whole rest is taken as the name.
    const auto name = line.substr(at + 19);
    return kPendingAttributes.count(std::string(name.substr(0, name.find('=')))) > 0;
}

// Linear search of the program's table; 0 stands for a name the table does not have, and callers
// then skip the id checks.
int TableId(const std::wstring& name) {
    for (const auto& [entry, id] : uires::NamedIds()) {
        if (entry == name) {
            return id;
        }
    }
    return 0;
}

// The texts a document shows: element texts and the text-like attributes.
std::set<std::wstring> ShownTexts(const pugi::xml_document& document) {
    std::set<std::wstring> texts;
    for (const auto& element : AllElements(document)) {
        // Only these three attributes count as shown text; other attributes are never collected.
        for (const char* attribute : {"text", "tip", "title"}) {
            if (element.attribute(attribute)) {
                texts.insert(Widen(element.attribute(attribute).value()));
            }
        }
        // An element's own text is its first text child; empty results are dropped here.
        const std::wstring own = Widen(element.text().get());
        if (!own.empty()) {
            texts.insert(own);
        }
    }
    // Attributes present with empty values still insert an empty string above, which is removed
    // here.
    texts.erase(L"");
    return texts;
}

bool HasHan(const std::wstring& text) {
    // A character counts as Han when it lies in the CJK Unified Ideographs block, U+4E00 to
    // U+9FFF; characters outside that block, such as extension ideographs, are not counted.
    return std::any_of(text.begin(), text.end(),
                       [](wchar_t c) { return c >= 0x4E00 && c <= 0x9FFF; });
}

}  // namespace

// Each slot makes its own UiresSession, which lives only for that slot.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void layoutsBuildWithoutComplaint_data() {
        QTest::addColumn<QString>("layout");
        // One data row per layout reference in kLayouts, named after the reference.
        for (const wchar_t* layout : kLayouts) {
            QTest::newRow(qPrintable(kit::ToQString(layout))) << kit::ToQString(layout);
        }
    }
    void layoutsBuildWithoutComplaint() {
        QFETCH(QString, layout);
        UiresSession session;
        std::vector<std::string> lines;
        // The sink captures `lines` by reference, so it is reset before any QVERIFY: a failed
        // check returns from the function and would otherwise leave the sink writing into a
        // destroyed vector.
        platform::SetTraceSink([&lines](std::string_view line) { lines.emplace_back(line); });
        const auto host = session.Build(layout.toStdWString().c_str());
        platform::SetTraceSink({});
        QVERIFY(host);
        for (const std::string& line : lines) {
            // Every trace line must be an accepted one; the failing line is the message.
            QVERIFY2(IsExpectedTrace(line), line.c_str());
        }
    }

    // The windows draw their own caption and buttons: a system frame would add a second
    // title bar, and resizing would cut the buttons and the status strip off.
    void windowsHaveNoSystemFrameAndAFixedSize() {
        // One session builds every layout in turn.
        UiresSession session;
        for (const wchar_t* layout : kLayouts) {
            const auto host = session.Build(layout);
            QVERIFY(host);
            const QString name = kit::ToQString(layout);
            QVERIFY2(host->windowFlags().testFlag(Qt::FramelessWindowHint), qPrintable(name));
            // A fixed size means the minimum equals the maximum, and both equal the current size.
            QVERIFY2(host->minimumSize() == host->maximumSize(), qPrintable(name));
            QVERIFY2(host->minimumSize() == host->size(), qPrintable(name));
        }
    }

    // On the small screens screen_fit_test.sh gives (1280 x 720 with a panel, 1920 x 1080 at
    // 150 % with one), the main window lies whole in the space the panel leaves.
    void theMainWindowFitsTheScreen() {
        // Skipped unless VHK_SMALL_SCREEN is set in the environment.
        if (qEnvironmentVariableIsEmpty("VHK_SMALL_SCREEN")) {
            QSKIP("run by screen_fit_test.sh on a small screen");
        }
        UiresSession session;
        const auto host = session.Build(L"LAYOUT:XML_MAINWND");
        QVERIFY(host);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // availableGeometry leaves out the space panels take; only widths and heights are compared
        // below, not the frame's position.
        const QRect available = host->screen()->availableGeometry();
        const QRect frame = host->frameGeometry();
        const QString sizes = QString("window %1 x %2, screen %3 x %4")
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .arg(available.width())
                                  .arg(available.height());
        QVERIFY2(frame.width() <= available.width() && frame.height() <= available.height(),
                 qPrintable(sizes));
    }

    void everyControlTheCodeFindsIsThere_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("which");
        // `which` indexes the list of expected controls chosen below, in this order: main, dialog,
        // message box.
        QTest::newRow("main") << "LAYOUT:XML_MAINWND" << 0;
        QTest::newRow("macro") << "LAYOUT:macro" << 1;
        QTest::newRow("msgbox") << "LAYOUT:SYS_XML_MSGBOX" << 2;
    }
    void everyControlTheCodeFindsIsThere() {
        QFETCH(QString, layout);
        QFETCH(int, which);
        const std::vector<Expected>* expected[] = {&kMainControls, &kDialogControls,
                                                   &kMessageBoxControls};
        UiresSession session;
        const auto host = session.Build(layout.toStdWString().c_str());
        QVERIFY(host);
        for (const Expected& control : *expected[which]) {
            // Each expected control must be found by name and report its class; if FindChildByName
            // comes back null, QVERIFY2 returns before it is dereferenced.
            const kit::Control* found = host->FindChildByName(control.name);
            QVERIFY2(found, qPrintable(kit::ToQString(control.name)));
            QVERIFY2(found->IsClass(control.tag), qPrintable(kit::ToQString(control.name)));
            const int id = TableId(control.name);
            // A control the table lists must carry exactly that id, and looking the id up must
            // return this same control.
            if (id != 0) {
                QCOMPARE(found->GetID(), id);
                QCOMPARE(host->FindChildByID(id), found);
            }
        }
    }

    void everyNamedControlUsesTheTableId() {
        UiresSession session;
        for (const wchar_t* layout : kLayouts) {
            const auto host = session.Build(layout);
            QVERIFY(host);
            int withId = 0;
            // Walks every QObject below the host; children that are not kit controls, and controls
            // with id 0, are not counted.
            for (QObject* child : host->findChildren<QObject*>()) {
                const kit::Control* control = kit::Control::From(child);
                if (!control || control->GetID() == 0) {
                    continue;
                }
                ++withId;
                // An unnamed control with an id may only carry 2; a named one must carry exactly
                // its table id, which also rejects names missing from the table, since those map
                // to 0.
                if (control->GetName().empty()) {
                    QCOMPARE(control->GetID(), 2);  // the kit's cancel
                } else {
                    QVERIFY2(TableId(control->GetName()) == control->GetID(),
                             qPrintable(kit::ToQString(control->GetName())));
                }
            }
            // At least six controls with ids per layout, so a layout that builds almost nothing
            // cannot pass.
            QVERIFY(withId >= 6);
        }
    }

    void itemTemplatesHoldTheRowControls() {
        UiresSession session;
        pugi::xml_document document;
        // Read as XML without building a window, so the checks see the document's structure.
        QVERIFY(session.App().LoadXml(document, L"LAYOUT:macro"));
        // Finds the first node whose name attribute matches; when none does it yields an empty
        // node, whose name and parent are empty, so the comparisons below fail instead of
        // crashing.
        const auto find = [&document](const char* name) {
            return document.find_node([name](const pugi::xml_node& node) {
                return std::string_view(node.attribute("name").value()) == name;
            });
        };
        QCOMPARE(std::string(find("group_name").name()), std::string("edit"));
        QCOMPARE(std::string(find("group_name").parent().name()), std::string("template"));
        QCOMPARE(std::string(find("key_delay").name()), std::string("editex"));
        const char* const columns[][2] = {{"col1", "key_code"},
                                          {"col2", "key_name"},
                                          {"col3", "key_state"},
                                          {"col4", "key_delay"}};
        // Each row cell must sit directly inside the column element of the same position, col1
        // holding key_code and so on.
        for (const auto& [column, cell] : columns) {
            QCOMPARE(std::string(find(cell).parent().attribute("name").value()),
                     std::string(column));
        }
        // The key list's header must have four items, one per column above.
        QCOMPARE(static_cast<int>(find("key_info").child("header").select_nodes("item").size()), 4);
        // Four pages, one per function kind; play modes are the player's values.
        QCOMPARE(static_cast<int>(find("tab_macro_mode_selection").select_nodes("page2").size()),
                 4);
        for (const auto& item : find("macro_play_mode").children("item")) {
            // A missing data attribute reads as 0 and fails the range check.
            const int mode = item.attribute("data").as_int();
            QVERIFY(mode >= 2 && mode <= 6);
        }
    }

    void listsOfTheLightingPanelHaveEveryEffectAndMode() {
        UiresSession session;
        pugi::xml_document document;
        QVERIFY(session.App().LoadXml(document, L"LAYOUT:XML_MAINWND"));
        const auto count = [&document](const char* name) {
            return static_cast<int>(document
                                        .find_node([name](const pugi::xml_node& node) {
                                            return std::string_view(
                                                       node.attribute("name").value()) == name;
                                        })
                                        .select_nodes("item")
                                        .size());
        };
        // The effect list must hold 22 items, the side list 12 and the tab control 4 pages.
        QCOMPARE(count("cbx_color_effect"), 22);
        QCOMPARE(count("cbx_side_color_effect"), 12);
        const auto tabs = document.find_node([](const pugi::xml_node& node) {
            return std::string_view(node.attribute("name").value()) == "tab_color_effect";
        });
        QCOMPARE(static_cast<int>(tabs.select_nodes("page").size()), 4);
    }

    void menusCarryTheirCommands() {
        UiresSession session;
        kit::SMenu tray;
        // The tray menu is loaded as a real menu, so its commands are read back from its QActions;
        // 1 and 6 must be among them.
        QVERIFY(tray.LoadMenu(L"SMENU:menu_tray"));
        std::set<int> commands;
        for (const QAction* action : tray.Menu().actions()) {
            commands.insert(kit::SMenu::CommandOf(action));
        }
        QVERIFY(commands.count(1) && commands.count(6));
        pugi::xml_document more;
        // The more menu is only read as XML; it must name both a zh_cn and a jp element.
        QVERIFY(session.App().LoadXml(more, L"SMENUEX:menu_more"));
        std::set<std::string> names;
        for (const auto& element : AllElements(more)) {
            names.insert(element.attribute("name").value());
        }
        QVERIFY(names.count("zh_cn") && names.count("jp"));
    }

    void translationsCoverEveryText() {
        UiresSession session;
        std::set<std::wstring> texts;
        std::vector<const wchar_t*> documents(std::begin(kLayouts), std::end(kLayouts));
        documents.insert(documents.end(), std::begin(kMenus), std::end(kMenus));
        for (const wchar_t* reference : documents) {
            pugi::xml_document document;
            // Texts come from every layout and menu document plus CodeTexts(), merged into one
            // set, so each distinct text is checked once per language.
            QVERIFY(session.App().LoadXml(document, reference));
            const auto shown = ShownTexts(document);
            texts.insert(shown.begin(), shown.end());
        }
        for (const std::wstring& text : CodeTexts()) {
            texts.insert(text);
        }
        // More than 100 distinct texts are required, so that an empty or partial gathering cannot
        // pass unnoticed.
        QVERIFY(texts.size() > 100);
        for (const wchar_t* language : {L"lang_en", L"lang_cn"}) {
            const kit::TranslatorPtr translator = session.App().LoadTranslator(language);
            QVERIFY(translator);
            for (const std::wstring& text : texts) {
                // Looked up in the empty context; a missing translation fails with the language
                // and the text as the message.
                const auto translated = translator->Translate(L"", text);
                QVERIFY2(translated,
                         qPrintable(kit::ToQString(language) + ": " + kit::ToQString(text)));
                // Chinese is written out, except for the names of the languages themselves.
                if (std::wstring(language) == L"lang_cn" && text != L"English" && text != L": " &&
                    std::any_of(text.begin(), text.end(), ::iswalpha)) {
                    // For Chinese, every text containing a letter, other than "English" and ": ",
                    // must translate to something holding at least one Han character.
                    QVERIFY2(HasHan(*translated), qPrintable(kit::ToQString(text)));
                }
            }
        }
    }
};

// Registers the class with the shared test main, which runs it unless the command line names only
// other classes' functions.
static RegisterTest<LayoutTest> registerLayoutTest;

#include "LayoutTest.moc"
