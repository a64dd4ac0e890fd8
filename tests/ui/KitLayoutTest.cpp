// Layouts, lookups, events, the notification rules of the standard controls, dialogs, message
// boxes, menus, translation and the tray icon.
#include <QAbstractButton>
#include <QAccessible>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include "KitFixture.h"
#include "TestMain.h"
#include "ui/kit/SButton.h"
#include "ui/kit/SCheckBox.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SEdit.h"
#include "ui/kit/SHeaderCtrl.h"
#include "ui/kit/SHostDialog.h"
#include "ui/kit/SMCListView.h"
#include "ui/kit/SMenu.h"
#include "ui/kit/SMessageBox.h"
#include "ui/kit/SShellNotifyIcon.h"
#include "ui/kit/SSliderBar.h"
#include "ui/kit/STabCtrl.h"
#include "ui/kit/TrayHiding.h"

namespace {

// Records what reaches the host window.
struct HostLog {
    // Copies of every event the host receives, in arrival order, for the tests to count and
    // inspect.
    std::vector<kit::Event> events;
    kit::EventHandler Handler() {
        return [this](kit::Event& event) {
            events.push_back(event);
            // Returning false reports the event as not handled, so the log only watches.
            return false;
        };
    }
};

// Runs `action` once the modal loop that the caller is about to start is running.
void WhenModal(std::function<void()> action) {
    // A zero-delay single shot fires only when an event loop processes timers. The caller's modal
    // loop is the next one to do that, so the action finds the dialog or message box already open.
    QTimer::singleShot(0, std::move(action));
}

// A dialog whose buttons end it with different results. The tests use it to show that the first
// EndDialog call fixes the result and later calls change nothing.
class ResultDialog : public kit::SHostDialog {
public:
    ResultDialog() : SHostDialog(L"LAYOUT:dialog") {}
    bool OnEvent(kit::Event& event) override {
        if (event.kind != kit::EventKind::Command) {
            return false;
        }
        if (event.name == L"btnOK") {
            EndDialog(kOk);
        } else if (event.name == L"btnDelete") {
            // event.id is the button's control id, so the delete button ends the dialog with its
            // own id as the result.
            EndDialog(event.id);
            EndDialog(kCancel);  // too late: the first request fixed the result
        } else if (event.name == L"btnCancel") {
            EndDialog(kCancel);
        }
        // Every command is reported as handled, including commands from buttons not named here.
        return true;
    }
};

}  // namespace

class KitLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh gallery session, so handlers, selections and the language set by one
    // test cannot leak into the next. host_ and app_ are borrowed from the session.
    void init() {
        session_ = std::make_unique<GallerySession>();
        QVERIFY(session_->IsCreated());
        host_ = &session_->Host();
        app_ = &session_->App();
    }
    // Resetting the session frees the host and app that host_ and app_ point to; init sets both
    // pointers again for the next test.
    void cleanup() { session_.reset(); }

    void layoutGivesNamedIds() {
        // Title, size and the OK button's id, text and geometry all come from the gallery layout.
        // edit_name is expected to carry id 0.
        QCOMPARE(host_->windowTitle(), QString("Kit gallery"));
        QCOMPARE(host_->size(), QSize(660, 420));
        kit::Control* ok = host_->FindChildByName(L"btnOK");
        QVERIFY(ok);
        QCOMPARE(ok->GetID(), 0x1003B);
        QCOMPARE(ok->GetWindowText(), std::wstring(L"OK"));
        QCOMPARE(ok->Widget().geometry(), QRect(16, 44, 80, 28));
        QCOMPARE(host_->FindChildByName(L"edit_name")->GetID(), 0);
    }

    void lookupsCheckTheClass() {
        // The typed lookups check the control's class: the combo box also counts as a window.
        // Asking for it as a slider returns null and traces the mismatch, and unknown names and
        // ids also return null.
        kit::Control* byId = host_->FindChildByID(0x10004);
        QVERIFY(byId);
        QCOMPARE(byId->GetName(), std::wstring(L"cbx_color_effect"));
        QVERIFY(byId->IsClass(L"combobox"));
        QVERIFY(byId->IsClass(L"window"));
        QVERIFY(host_->FindChildByName2<kit::SComboBox>(L"cbx_color_effect"));
        QVERIFY(host_->FindChildByID2<kit::STabCtrl>(0x10005));
        TraceCapture traces;
        QVERIFY(!host_->FindChildByName2<kit::SSliderBar>(L"cbx_color_effect"));
        QVERIFY(traces.Contains("is a combobox, not a sliderbar"));
        QVERIFY(!host_->FindChildByName(L"no_such_control"));
        QVERIFY(!host_->FindChildByID(0x7777));
    }

    void controlsKeepUserData() {
        kit::Control* text = host_->FindChildByName(L"title");
        QCOMPARE(text->GetUserData(), std::intptr_t{0});
        text->SetUserData(42);
        // User data lives on the control itself, so a value set through the name lookup is read
        // back through the id lookup of the same control.
        QCOMPARE(host_->FindChildByID(0x10000)->GetUserData(), std::intptr_t{42});
    }

    // Each row gives a damaged layout, whether Create still succeeds, how many kit controls must
    // survive, and a text the trace must contain. Only malformed XML fails outright; other damage
    // skips the bad part. For example, the tab control and its page make two controls while the
    // stray button is dropped.
    void damagedLayoutsArePartial_data() {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<bool>("created");
        QTest::addColumn<int>("controls");
        QTest::addColumn<QByteArray>("trace");
        QTest::newRow("not xml") << QByteArray("<host><button") << false << 0
                                 << QByteArray("malformed");
        QTest::newRow("unknown tag") << QByteArray("<host><blob/><button name='b'/></host>") << true
                                     << 1 << QByteArray("unknown control <blob>");
        QTest::newRow("unusable attribute")
            << QByteArray("<host><button name='b' pos='a,b'/></host>") << true << 1
            << QByteArray("ignores attribute pos");
        QTest::newRow("tab control child that is no page")
            << QByteArray("<host><tabctrl><page/><button/></tabctrl></host>") << true << 2
            << QByteArray("is not a page");
    }
    void damagedLayoutsArePartial() {
        QFETCH(QByteArray, layout);
        QFETCH(bool, created);
        QFETCH(int, controls);
        QFETCH(QByteArray, trace);
        // The damaged layout goes into the session's resource folder, and a new gallery app is
        // built over that folder so LAYOUT:damaged resolves. The app stays alive in a local until
        // the test ends.
        session_->Folder().AddResource("layout", "damaged", "layout/damaged.xml",
                                       layout.toStdString());
        const auto app = MakeGalleryApp(session_->Folder());
        TraceCapture traces;
        kit::SHostWnd host(L"LAYOUT:damaged");
        QCOMPARE(host.Create(), created);
        int count = 0;
        // Only widgets that Control::From recognises are counted, so Qt's own helper children do
        // not inflate the number.
        for (QWidget* child : host.findChildren<QWidget*>()) {
            count += kit::Control::From(child) ? 1 : 0;
        }
        QCOMPARE(count, controls);
        QVERIFY(traces.Contains(trace.toStdString()));
    }

    void missingLayoutIsTraced() {
        TraceCapture traces;
        kit::SHostWnd host(L"LAYOUT:nothing");
        // Create fails when the layout resource is missing, and the trace names the resource it
        // looked for.
        QVERIFY(!host.Create());
        QVERIFY(traces.Contains("no resource LAYOUT:nothing"));
    }

    // Subscribers on the button run before the host, and a subscriber returning true keeps the
    // event from reaching the host. A second subscription with the same key and kind is refused,
    // so one click counts one call.
    void eventsReachSubscribersBeforeTheHost() {
        HostLog log;
        host_->SetEventHandler(log.Handler());
        auto* button = host_->FindChildByName2<kit::SButton>(L"btnOK");
        int calls = 0;
        bool handle = false;
        const kit::HandlerKey key{&calls, "count"};
        const auto handler = [&](kit::Event& event) {
            ++calls;
            return handle && event.kind == kit::EventKind::Command;
        };
        QVERIFY(button->Subscribe(kit::EventKind::Command, key, handler));
        QVERIFY(!button->Subscribe(kit::EventKind::Command, key, handler));
        button->click();
        QCOMPARE(calls, 1);
        QCOMPARE(log.events.size(), std::size_t{1});
        QCOMPARE(log.events[0].id, 0x1003B);
        QCOMPARE(log.events[0].name, std::wstring(L"btnOK"));
        QVERIFY(log.events[0].sender == button);
        // With handle set, the subscriber now claims the command: calls rises to 2 while the host
        // log keeps only the event from the first click.
        handle = true;
        button->click();
        QCOMPARE(calls, 2);
        QCOMPARE(log.events.size(), std::size_t{1});
    }

    void comboBoxNotifiesOnlyRealChanges() {
        HostLog log;
        host_->SetEventHandler(log.Handler());
        auto* combo = host_->FindChildByName2<kit::SComboBox>(L"cbx_color_effect");
        QCOMPARE(combo->GetCurSel(), 0);
        QCOMPARE(combo->GetItemData(2), std::intptr_t{4});
        QCOMPARE(combo->GetItemData(3), std::intptr_t{0});
        // SetCurSel refuses the index already selected, and refuses indices out of range such as 3
        // and -2, without sending any event.
        QVERIFY(!combo->SetCurSel(0));
        QVERIFY(!combo->SetCurSel(3));
        QVERIFY(!combo->SetCurSel(-2));
        QVERIFY(log.events.empty());
        // A real change sends one SelectionChange carrying the old index 0 and the new index 2.
        QVERIFY(combo->SetCurSel(2));
        QCOMPARE(log.events.size(), std::size_t{1});
        QCOMPARE(log.events[0].kind, kit::EventKind::SelectionChange);
        QCOMPARE(log.events[0].oldIndex, 0);
        QCOMPARE(log.events[0].newIndex, 2);
        // With false as the second argument the selection changes but no event is sent, so the log
        // stays at one entry.
        QVERIFY(combo->SetCurSel(1, false));
        QCOMPARE(log.events.size(), std::size_t{1});
        // Clearing and refilling leaves no selection (-1) and raises no event either.
        combo->ResetContent();
        combo->AddItem(L"first", 9);
        QCOMPARE(combo->GetCurSel(), -1);
        QCOMPARE(log.events.size(), std::size_t{1});
    }

    void sliderClampsAndStaysQuietWhenSet() {
        HostLog log;
        host_->SetEventHandler(log.Handler());
        auto* slider = host_->FindChildByName2<kit::SSliderBar>(L"bar_side_brightness");
        QCOMPARE(slider->GetValue(), 3);
        // SetValue clamps to the slider's range, here 0 to 7, and never notifies.
        slider->SetValue(99);
        QCOMPARE(slider->GetValue(), 7);
        slider->SetValue(-4);
        QCOMPARE(slider->GetValue(), 0);
        QVERIFY(log.events.empty());
        // Only a user action notifies: one single step from the clamped 0 sends SliderPosition
        // with value 1.
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(log.events.size(), std::size_t{1});
        QCOMPARE(log.events[0].kind, kit::EventKind::SliderPosition);
        QCOMPARE(log.events[0].value, 1);
    }

    void editReportsEveryTextChange() {
        HostLog log;
        host_->SetEventHandler(log.Handler());
        auto* edit = host_->FindChildByName2<kit::SEdit>(L"edit_name");
        // Both the programmatic text and the typed character raise a TextChange, hence two events.
        // The second carries kTextChangedCode, and the text ends up as "12" followed by "3".
        edit->SetWindowText(L"12");
        QTest::keyClicks(edit, "3");
        QCOMPARE(log.events.size(), std::size_t{2});
        QCOMPARE(log.events[1].kind, kit::EventKind::TextChange);
        QCOMPARE(log.events[1].code, kit::kTextChangedCode);
        QCOMPARE(edit->GetWindowText(), std::wstring(L"123"));
    }

    void tabControlReportsPageChanges() {
        HostLog log;
        host_->SetEventHandler(log.Handler());
        auto* tabs = host_->FindChildByName2<kit::STabCtrl>(L"tab_color_effect");
        QCOMPARE(tabs->GetCurSel(), 0);
        // As with the combo box, the current page and a nonexistent page are refused silently. A
        // real change shows the new page, hides the old one and sends one TabPageChange.
        QVERIFY(!tabs->SetCurSel(0));
        QVERIFY(!tabs->SetCurSel(5));
        QVERIFY(tabs->SetCurSel(1));
        QVERIFY(tabs->GetPage(1)->isVisibleTo(tabs));
        QVERIFY(!tabs->GetPage(0)->isVisibleTo(tabs));
        QCOMPARE(log.events.size(), std::size_t{1});
        QCOMPARE(log.events[0].kind, kit::EventKind::TabPageChange);
        QCOMPARE(log.events[0].newIndex, 1);
    }

    // Qt's tab bar and the control's own keys choose the page, round the end with Ctrl.
    void tabKeysChooseThePage_data() {
        // onPage sends the key to the current page instead of the tab bar, and from and to are the
        // page indices before and after. With the gallery's two pages, Ctrl+Tab from 1 wraps to 0,
        // while Left on the first page stays put.
        QTest::addColumn<bool>("onPage");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("Right") << false << int{Qt::Key_Right} << 0 << 0 << 1;
        QTest::newRow("Left") << false << int{Qt::Key_Left} << 0 << 1 << 0;
        QTest::newRow("Left on the first") << false << int{Qt::Key_Left} << 0 << 0 << 0;
        QTest::newRow("Ctrl+Tab") << false << int{Qt::Key_Tab} << int{Qt::ControlModifier} << 0
                                  << 1;
        QTest::newRow("Ctrl+Tab round the end")
            << false << int{Qt::Key_Tab} << int{Qt::ControlModifier} << 1 << 0;
        QTest::newRow("Ctrl+Shift+Tab") << false << int{Qt::Key_Backtab}
                                        << int{Qt::ControlModifier | Qt::ShiftModifier} << 1 << 0;
        QTest::newRow("Ctrl+PageDown on a page")
            << true << int{Qt::Key_PageDown} << int{Qt::ControlModifier} << 0 << 1;
        QTest::newRow("Ctrl+PageUp on a page")
            << true << int{Qt::Key_PageUp} << int{Qt::ControlModifier} << 1 << 0;
    }
    void tabKeysChooseThePage() {
        QFETCH(bool, onPage);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, from);
        QFETCH(int, to);
        auto* tabs = host_->FindChildByName2<kit::STabCtrl>(L"tab_color_effect");
        QVERIFY(tabs);
        // The starting page is set from code, which sends no event and so does not disturb the
        // key's effect.
        tabs->SetCurSel(from);
        // The static_cast gives both branches of the conditional the common type QWidget*.
        QWidget* target = onPage ? static_cast<QWidget*>(tabs->GetPage(from)) : tabs->TabBar();
        QTest::keyClick(target, static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        QCOMPARE(tabs->GetCurSel(), to);
        QVERIFY(tabs->GetPage(to)->isVisibleTo(tabs));
    }

    void aClickOnAnItemChoosesItsPage() {
        HostLog log;
        host_->SetEventHandler(log.Handler());
        auto* tabs = host_->FindChildByName2<kit::STabCtrl>(L"tab_color_effect");
        // ItemRect gives the second tab's rectangle, and its centre is clicked on the tab bar.
        QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, {}, tabs->ItemRect(1).center());
        QCOMPARE(tabs->GetCurSel(), 1);
        QCOMPARE(log.events.size(), std::size_t{1});
        QCOMPARE(log.events[0].oldIndex, 0);
        QCOMPARE(log.events[0].newIndex, 1);
    }

    // Screen readers see a page tab list whose tabs carry the pages' titles.
    void tabItemsAreAPageTabList() {
        auto* tabs = host_->FindChildByName2<kit::STabCtrl>(L"tab_color_effect");
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tabs->TabBar());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        // Qt's tab bar also lists its scroll buttons, hidden here.
        QVERIFY(list->childCount() >= 2);
        const QStringList titles{"Lighting", "Keys"};
        for (int i = 0; i < list->childCount(); ++i) {
            // Only the first titles.size() children may have the PageTab role; any later ones must
            // not.
            QCOMPARE(list->child(i)->role() == QAccessible::PageTab, i < titles.size());
        }
        for (int i = 0; i < titles.size(); ++i) {
            // The page tabs carry the page titles, in page order.
            QCOMPARE(list->child(i)->text(QAccessible::Name), titles[i]);
        }
    }

    void radioGroupsCanBeCleared() {
        auto* left = host_->FindChildByName2<kit::SRadioBox>(L"radio_direction_left_0");
        auto* right = host_->FindChildByName2<kit::SRadioBox>(L"radio_direction_right_0");
        // Checking one radio unchecks the other in the same group.
        left->SetCheck(true);
        right->SetCheck(true);
        QVERIFY(!left->isChecked());
        // SetCheck(false) may clear the last checked radio, which leaves the group with nothing
        // checked.
        right->SetCheck(false);
        QVERIFY(!right->isChecked() && !left->isChecked());
    }

    // Each row gives the button to click and the result DoModal must return. OK gives 1, and
    // cancel or closing the window gives 2. Delete gives its own control id, because the
    // EndDialog(kCancel) that follows it is ignored.
    void modalDialogsAnswerTheFirstEndRequest_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "btnOK" << 1;
        QTest::newRow("delete, then cancel") << "btnDelete" << 0x1003C;
        QTest::newRow("cancel") << "btnCancel" << 2;
        QTest::newRow("window closed") << "" << 2;
    }
    void modalDialogsAnswerTheFirstEndRequest() {
        QFETCH(QString, button);
        QFETCH(int, result);
        ResultDialog dialog;
        // button is captured by value because the lambda runs later, inside the modal loop. An
        // empty name means closing the window instead of clicking a button.
        WhenModal([&dialog, button] {
            if (button.isEmpty()) {
                dialog.close();
                return;
            }
            auto* control = dialog.FindChildByName2<kit::SButton>(button.toStdWString());
            control->click();
        });
        QCOMPARE(dialog.DoModal(host_), result);
        // Whatever ended it, the dialog is hidden once DoModal returns.
        QVERIFY(dialog.isHidden());
    }

    void modalDialogsOpenCentredOnTheirOwner() {
        // The owner is moved and shown so it has a real frame geometry for the dialog to be
        // centred on.
        host_->move(40, 30);
        host_->show();
        ResultDialog dialog;
        QPoint centre;
        WhenModal([&dialog, &centre] {
            // The centre is read inside the modal loop, while the dialog is shown and placed.
            centre = dialog.frameGeometry().center();
            dialog.close();
        });
        dialog.DoModal(host_);
        const QPoint ownerCentre = host_->frameGeometry().center();
        host_->hide();
        // Rounding of the two centres and the test platform's frame margins: a few pixels.
        QVERIFY2((centre - ownerCentre).manhattanLength() <= 4,
                 qPrintable(QString("%1,%2 against %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(ownerCentre.x())
                                .arg(ownerCentre.y())));
    }

    void messageBoxUsesItsLayout() {
        std::wstring shownText;
        WhenModal([&shownText] {
            // Here the message box is a host dialog built from its own layout, found as the active
            // modal widget.
            auto* box = dynamic_cast<kit::SHostDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->FindChildByName(L"msgtext")->GetWindowText();
            // An OK/Cancel box uses only two buttons, so the third one is hidden.
            QVERIFY(box->FindChildByName(L"button3rd")->Widget().isHidden());
            // In an OK/Cancel box the second button is Cancel, so the answer must be kIdCancel.
            box->FindChildByName2<kit::SButton>(L"button2nd")->click();
        });
        const int answer =
            kit::SMessageBox(nullptr, L"Continue?", L"Warning", kit::MessageButtons::OkCancel);
        QCOMPARE(answer, kit::kIdCancel);
        QCOMPARE(shownText, std::wstring(L"Continue?"));
    }

    // Enter answers with the button that has the focus: the default one, which a question that
    // destroys something makes its Cancel.
    void messageBoxEnterGivesItsDefaultAnswer_data() {
        // defaultAnswer is passed to SMessageBox as its default button. Pressing Return on
        // whichever widget has the focus must give that same answer back.
        QTest::addColumn<bool>("question");
        QTest::addColumn<int>("defaultAnswer");
        QTest::newRow("message") << false << kit::kIdOk;
        QTest::newRow("question") << true << kit::kIdOk;
        QTest::newRow("question whose safe answer is Cancel") << true << kit::kIdCancel;
    }
    void messageBoxEnterGivesItsDefaultAnswer() {
        QFETCH(bool, question);
        QFETCH(int, defaultAnswer);
        WhenModal([] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            // The box is closed before QFAIL, because QFAIL only leaves the lambda and the modal
            // loop would otherwise keep waiting.
            if (!box->focusWidget()) {
                box->close();
                QFAIL("no button has the focus");
            }
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        const auto buttons = question ? kit::MessageButtons::OkCancel : kit::MessageButtons::Ok;
        QCOMPARE(kit::SMessageBox(nullptr, L"Continue?", L"Warning", buttons, defaultAnswer),
                 defaultAnswer);
    }

    void messageBoxFallsBackWithoutItsLayout() {
        // A second SApplication over a missing folder gives the message box no layout. SMessageBox
        // must then show a QMessageBox with the same text and return kIdOk for its OK button.
        kit::SApplication bare(L"/nonexistent-folder");
        WhenModal([] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->text(), QString("Please insert USB device!"));
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(kit::SMessageBox(nullptr, L"Please insert USB device!", L"Warning",
                                  kit::MessageButtons::Ok),
                 kit::kIdOk);
    }

    void menusCarryCommandIds() {
        kit::SMenu menu;
        // The tray menu has four top-level actions: command 1, a separator, a submenu whose first
        // item is command 7, and Quit with command 6.
        QVERIFY(menu.LoadMenu(L"SMENU:menu_tray"));
        const auto actions = menu.Menu().actions();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(kit::SMenu::CommandOf(actions[0]), 1);
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(kit::SMenu::CommandOf(actions[2]->menu()->actions().value(0)), 7);
        QCOMPARE(kit::SMenu::CommandOf(actions[3]), 6);
        QCOMPARE(actions[3]->text(), QString("Quit"));
    }

    // As with layouts, only malformed XML fails the load. An item without a usable id and an
    // unknown element are each skipped and traced, which leaves one item.
    void damagedMenusArePartial_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("items");
        QTest::addColumn<QByteArray>("trace");
        QTest::newRow("not xml") << QByteArray("<menu><item id='1'") << false << 0
                                 << QByteArray("malformed");
        QTest::newRow("item without id")
            << QByteArray("<menu><item text='a'/><item id='2' text='b'/></menu>") << true << 1
            << QByteArray("no usable id");
        QTest::newRow("unknown element")
            << QByteArray("<menu><blob/><item id='2' text='b'/></menu>") << true << 1
            << QByteArray("unknown element <blob>");
    }
    void damagedMenusArePartial() {
        QFETCH(QByteArray, document);
        QFETCH(bool, loaded);
        QFETCH(int, items);
        QFETCH(QByteArray, trace);
        // The document is added as a resource of type smenu to the session folder, and a new app
        // is built over that folder so LoadMenu finds it.
        session_->Folder().AddResource("smenu", "damaged", "menu/damaged.xml",
                                       document.toStdString());
        const auto app = MakeGalleryApp(session_->Folder());
        TraceCapture traces;
        kit::SMenu menu;
        QCOMPARE(menu.LoadMenu(L"smenu:damaged"), loaded);
        QCOMPARE(menu.Menu().actions().size(), items);
        QVERIFY(traces.Contains(trace.toStdString()));
    }

    void languageSwitchTranslatesEveryText() {
        auto* edit = host_->FindChildByName2<kit::SEdit>(L"edit_name");
        edit->SetWindowText(L"Hello");
        HostLog log;
        host_->SetEventHandler(log.Handler());
        auto& translators = app_->Translators();
        // A language switch takes three steps: set the language, install its translator, and tell
        // the host through OnLanguageChanged.
        translators.SetLanguage(L"cn");
        translators.Install(app_->LoadTranslator(L"lang_cn"));
        host_->OnLanguageChanged();
        const auto* tabs = host_->FindChildByName2<kit::STabCtrl>(L"tab_color_effect");
        const auto* combo = host_->FindChildByName2<kit::SComboBox>(L"cbx_color_effect");
        const auto* list = host_->FindChildByName2<kit::SMCListView>(L"key_info");
        // After the switch the label and checkbox texts, the button's tooltip, the page title and
        // the combo item text are translated. The combo's item data and the text typed into the
        // edit are kept.
        QCOMPARE(host_->FindChildByName(L"version")->GetWindowText(), std::wstring(L"你好"));
        QCOMPARE(host_->FindChildByName(L"chk_plain")->GetWindowText(), std::wstring(L"记住"));
        QCOMPARE(host_->FindChildByName(L"btnOK")->Widget().toolTip(), QString("你好"));
        QCOMPARE(tabs->GetPage(0)->Title(), QString("灯光"));
        QCOMPARE(combo->GetItemText(0), std::wstring(L"一次"));
        QCOMPARE(combo->GetItemData(0), std::intptr_t{1});
        QVERIFY(list->GetHeaderCtrl());
        QCOMPARE(edit->GetWindowText(), std::wstring(L"Hello"));
        // The host receives exactly one LanguageChanged event and nothing else, so retranslating
        // raises no text or selection events.
        QCOMPARE(log.events.size(), std::size_t{1});
        QCOMPARE(log.events[0].kind, kit::EventKind::LanguageChanged);
        // Switching back to English restores the English texts, so the switch works in both
        // directions.
        translators.SetLanguage(L"en");
        translators.Install(app_->LoadTranslator(L"lang_en"));
        host_->OnLanguageChanged();
        QCOMPARE(host_->FindChildByName(L"version")->GetWindowText(), std::wstring(L"Hello"));
        QCOMPARE(combo->GetItemText(0), std::wstring(L"Once"));
    }

    void trayIconTogglesItsWindow() {
        auto* tray = host_->FindChildByName2<kit::SShellNotifyIcon>(L"tray");
        QVERIFY(tray);
        host_->show();
        // With the window shown, the first toggle hides it and the second shows it again.
        tray->ToggleHostVisibility();
        QVERIFY(!host_->isVisible());
        tray->ToggleHostVisibility();
        QVERIFY(host_->isVisible());
        // Minimised while there was no tray, a click on the icon of a tray that came up
        // later brings it back rather than hiding it.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        // Without a tray, HideToTray only minimises, so the window stays visible. The toggle must
        // then restore it rather than hide it.
        kit::HideToTray(*host_);
        tray->ToggleHostVisibility();
        QVERIFY(host_->isVisible());
        QVERIFY(!host_->isMinimized());
    }

    void destroyingTheMainWindowEndsTheLoop() {
        int destroyed = 0;
        struct Main : kit::SHostWnd {
            int* destroyed;
            explicit Main(int* counter) : SHostWnd(L"LAYOUT:gallery"), destroyed(counter) {}
            // OnDestroy counts its calls through the pointer, so the count can be read after Run
            // returns.
            void OnDestroy() override { ++*destroyed; }
        } main(&destroyed);
        main.Create();
        QTimer::singleShot(0, [&main] { main.close(); });
        // Closing the main window ends Run with kMainWindowQuitCode and calls OnDestroy once.
        QCOMPARE(app_->Run(main), kit::SApplication::kMainWindowQuitCode);
        QCOMPARE(destroyed, 1);
        // A second DestroyWindow on the already destroyed window must not call OnDestroy again.
        main.DestroyWindow();
        QCOMPARE(destroyed, 1);
    }

private:
    // Owns the host and app for one test; host_ and app_ are valid only between init and cleanup.
    std::unique_ptr<GallerySession> session_;
    kit::SHostWnd* host_ = nullptr;
    kit::SApplication* app_ = nullptr;
};

static RegisterTest<KitLayoutTest> registration;
#include "KitLayoutTest.moc"
