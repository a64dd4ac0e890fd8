// The main window in this process against the simulator as its own process: the clicks a
// black-box run cannot make (panel controls, the reset confirmation, menu commands), with
// what the keyboard received read from the simulator's records.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "PanelCases.h"
#include "ProgramRun.h"
#include "ScreenPicture.h"
#include "TestMain.h"
#include "WindowRun.h"
#include "fakes/FakeActiveWindow.h"
#include "fakes/TraceCapture.h"
#include "lighting/LedEffectTable.h"
#include "lighting/LightingReports.h"
#include "lighting/SideLightTable.h"
#include "profiles/ProfileStore.h"
#include "profiles/WindowClasses.h"
#include "profiles/WindowFollower.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SButton.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SHostDialog.h"
#include "ui/kit/SShellNotifyIcon.h"
#include "ui/kit/SSliderBar.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/MainPanels.h"
#include "ui/main/ProfilePart.h"

namespace {

// Saves the screen around the next menu or dialog that `open` shows, once the X server has
// drawn it, and closes it; false when none showed or the picture was not saved.
bool PictureOfNextPopup(const QString& path, const std::function<void()>& open) {
    bool saved = false;
    const QWidget* last = nullptr;
    int shownFor = 0;  // ticks: the X server draws a window after it maps
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activePopupWidget();
        if (!shown && QApplication::activeModalWidget() &&
            !kit::Control::From(QApplication::activeModalWidget())) {
            shown = QApplication::activeModalWidget();
        }
        shownFor = shown == last ? shownFor + 1 : 0;
        last = shown;
        if (!shown || !shown->isVisible() || shownFor < 6) {
            return;
        }
        timer.stop();
        const QRect area = shown->frameGeometry().adjusted(-12, -12, 12, 12);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        const qreal ratio = screen.devicePixelRatio();
        const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
        saved = screen.copy(pixels).save(path);
        shown->close();
    });
    timer.start(50);
    open();
    return QTest::qWaitFor([&] { return !timer.isActive(); }, 20000) && saved;
}

using blackbox::KeyboardRecord;

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char byte[4];
    for (const uint8_t value : bytes) {
        std::snprintf(byte, sizeof byte, text.empty() ? "%02x" : " %02x", value);
        text += byte;
    }
    return text;
}

// A control's layout name, or what a widget without one is.
std::wstring NameOf(QWidget* widget) {
    kit::Control* control = kit::Control::From(widget);
    return control ? control->GetName()
                   : QString("%1 \"%2\"")
                         .arg(widget->metaObject()->className(), widget->objectName())
                         .toStdWString();
}

// Where Tab takes the focus from wherever it is, round the whole window once, turned to begin
// at the window's first control on screen (the "more" button of its caption).
std::vector<std::wstring> TabCycle(QWidget& window) {
    std::vector<std::wstring> cycle;
    for (int i = 0; i < 100; ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : &window, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != &window) {
            return {};
        }
        const std::wstring name = NameOf(focused);
        if (!cycle.empty() && name == cycle.front()) {
            break;
        }
        cycle.push_back(name);
    }
    const auto first = std::find(cycle.begin(), cycle.end(), std::wstring(L"btn_more"));
    std::rotate(cycle.begin(), first, cycle.end());
    return cycle;
}

}  // namespace

// Key A (index 4) marked and labelled as an assigned key, as the window shows it.
CoordButtonImage* MarkKeyA(CMainDlg& window) {
    CoordButtonImage* picture = window.KeyboardPicture();
    if (picture) {
        picture->SetKeyMarker(4, 1);
        picture->SetKeyLabel(4, L"A : Macro 1");
    }
    return picture;
}

bool Unmarked(const CoordButtonImage& picture, int keyIndex) {
    CoordKey key;
    return picture.GetKeyEntry(keyIndex, &key) && key.checked == 0 && key.label.empty();
}

class MainWindowSimTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { KitWarnings::ShowWithoutDisplayForTesting(false); }

    void panelCasesReachTheKeyboardPacedAndSaved() {
        for (const PanelCase& row : PanelCases()) {
            WindowRun run;
            QVERIFY2(run.Started(), row.name);
            const int64_t startedAt = run.WaitStartedUp();
            const int64_t lastStartReport = run.SetFeaturesAfter(0).at(2).t;
            for (const UserAction& action : row.actions) {
                Perform(*run.window, action);
            }
            run.Settle();
            const auto sets = run.SetFeaturesAfter(startedAt);
            QCOMPARE(sets.size(), row.reports.size());
            int64_t last = lastStartReport;
            for (std::size_t i = 0; i < sets.size(); ++i) {
                QCOMPARE(sets[i].bytes, Hex(row.reports[i]));
                QVERIFY2(sets[i].accepted, row.name);
                // Whole milliseconds on both sides of the socket.
                QVERIFY2(sets[i].t - last >= 99, row.name);
                last = sets[i].t;
            }
            QVERIFY2(SavedEffect(run.DataFile("ledeffect.xml"), row.effect) == row.slot, row.name);
            QVERIFY2(SavedSideLevel(run.DataFile("sidemodel.xml"), row.side) == row.sideLevel,
                     row.name);
        }
    }

    // The window shows as soon as it is built: the keyboard has only been asked for its
    // version by then, and the start-up lighting follows, paced, once the loop runs.
    void windowShowsBeforeTheStartUpLighting() {
        WindowRun run;
        QVERIFY(run.Started());
        run.window->show();
        const auto atShow = run.run.KeyboardRecords();
        QCOMPARE(atShow.size(), std::size_t(2));
        QCOMPARE(atShow[0].bytes, std::string("07 f1 00 00 00 00 00 00"));
        QCOMPARE(atShow[1].request, std::string("get_feature"));
        QVERIFY(run.WaitStartedUp() != 0);
        const auto sets = run.SetFeaturesAfter(0);
        QCOMPARE(sets[1].bytes, std::string("07 ff ff 00 05 02 00 00"));
        QCOMPARE(sets[2].bytes, std::string("07 ff ff 20 00 00 40 00"));
        QVERIFY(sets[2].t - sets[1].t >= 99);
    }

    void confirmedResetSurvivesTheKeyboardRestart() {
        WindowRun run;
        QVERIFY(run.Started());
        run.WaitStartedUp();
        Perform(*run.window, SelectEffect(5));
        QVERIFY(run.DataFile("ledeffect.xml").contains("sel=\"5\""));
        const int64_t before = run.run.KeyboardRecords().back().seq;
        WindowRun::AnswerNextBox(L"button1st");
        run.window->FindChildByName2<kit::SButton>(L"btn_restore_factory")->click();
        run.Settle();
        DeviceStatus& status = run.window->Panels().Status();
        QVERIFY(status.resetPending());
        QVERIFY(run.DataFile("ledeffect.xml").contains("sel=\"0\""));
        const auto records = run.run.KeyboardRecords();
        QVERIFY(std::any_of(records.begin(), records.end(), [&](const KeyboardRecord& record) {
            return record.seq > before && record.request == "write" &&
                   record.bytes == "07 f0 aa 00 00 00 00 00" && record.accepted;
        }));
        // The keyboard restarts: it leaves and comes back, and the program goes on.
        QVERIFY(QTest::qWaitFor([&] { return !status.resetPending(); }, 20000));
        QVERIFY(!run.window->IsDestroyed());
        QVERIFY(run.window->Context().keyboard.IsOpen());
    }

    void confirmedResetClearsTheKeyMarksAndLabels() {
        WindowRun run;
        QVERIFY(run.Started());
        run.WaitStartedUp();
        CoordButtonImage* picture = MarkKeyA(*run.window);
        QVERIFY(picture);
        WindowRun::AnswerNextBox(L"button1st");
        run.window->FindChildByName2<kit::SButton>(L"btn_restore_factory")->click();
        QVERIFY(Unmarked(*picture, 4));
    }

    // Tab walks through every control of the window that takes the focus, each with a name
    // for screen readers, in their order on screen and round again, wherever the walk begins;
    // the arrow keys move the slider that has the focus.
    void tabReachesEveryControlInOrder() {
        WindowRun run;
        QVERIFY(run.Started());
        run.WaitStartedUp();
        Perform(*run.window, SelectEffect(5));  // the page with direction buttons
        run.window->show();
        run.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
        // Of a group of radio buttons, Tab reaches the chosen one; the arrow keys the others.
        const auto unchosenRadio = [](QWidget* widget) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            return button && button->autoExclusive() && !button->isChecked();
        };
        std::set<std::wstring> focusable;
        for (QWidget* child : run.window->findChildren<QWidget*>()) {
            if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(run.window.get()) &&
                child->isEnabled() && !unchosenRadio(child)) {
                focusable.insert(NameOf(child));
                QVERIFY2(!child->accessibleName().isEmpty(),
                         qPrintable(QString::fromStdWString(NameOf(child))));
            }
        }
        const std::vector<std::wstring> order = {L"btn_more",
                                                 L"btn_min",
                                                 L"btn_close",
                                                 L"cbx_in_lv",
                                                 L"btn_profile_menu",
                                                 L"img_keyboard",
                                                 L"cbx_color_effect",
                                                 L"bar_general_speed_0",
                                                 L"bar_const_brightness_0",
                                                 L"radio_direction_left_0",
                                                 L"cbx_side_color_effect",
                                                 L"bar_side_brightness",
                                                 L"btn_restore_factory"};
        std::vector<std::wstring> first;
        for (const wchar_t* start : {L"", L"btn_more", L"img_keyboard", L"bar_const_brightness_0",
                                     L"btn_restore_factory"}) {
            if (*start) {
                run.window->FindChildByName(start)->Widget().setFocus(Qt::TabFocusReason);
            }
            const std::vector<std::wstring> cycle = TabCycle(*run.window);
            QCOMPARE(std::set<std::wstring>(cycle.begin(), cycle.end()), focusable);
            QCOMPARE(cycle.size(), focusable.size());
            if (first.empty()) {
                first = cycle;
            }
            QCOMPARE(cycle, first);
        }
        auto at = first.begin();
        for (const std::wstring& name : order) {
            at = std::find(at, first.end(), name);
            QVERIFY2(at != first.end(), qPrintable(QString::fromStdWString(name)));
        }
        QWidget& left = run.window->FindChildByName(L"radio_direction_left_0")->Widget();
        left.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&left, Qt::Key_Right);
        QCOMPARE(NameOf(QApplication::focusWidget()), std::wstring(L"radio_direction_right_0"));
        auto* slider = run.window->FindChildByName2<kit::SSliderBar>(L"bar_const_brightness_0");
        slider->setFocus(Qt::TabFocusReason);
        const int before = slider->GetValue();
        QTest::keyClick(slider, before > 0 ? Qt::Key_Left : Qt::Key_Right);
        QVERIFY(slider->GetValue() != before);
    }

    // The keys of the profile left behind lose their marks and labels; those of the new
    // profile get theirs.
    void aProfileSwitchClearsTheKeyMarksAndLabelsOfTheOldProfile() {
        WindowRun run;
        QVERIFY(run.Started());
        run.WaitStartedUp();
        CoordButtonImage* picture = MarkKeyA(*run.window);
        QVERIFY(picture);
        QCOMPARE(run.profiles->Add(L"Empty"), ProfileError::kNone);
        QCOMPARE(run.window->Profiles().Switch(L"Empty", ProfileStore::Reason::kByHand),
                 ProfileError::kNone);
        QVERIFY(Unmarked(*picture, 4));
    }

    // The tray menu lists the profiles above its own entries, the active one ticked; choosing
    // one switches to it by hand.
    void theTrayMenuListsAndSwitchesProfiles() {
        WindowRun run;
        QVERIFY(run.Started());
        run.WaitStartedUp();
        QCOMPARE(run.profiles->Add(L"Game"), ProfileError::kNone);
        auto* tray = run.window->FindChildByName2<kit::SShellNotifyIcon>(L"tray");
        QVERIFY(tray);
        QStringList entries;
        WindowRun::ReadNextMenu(ProfilePart::kCommandProfileBase + 1, entries);
        tray->ShowMenu(QPoint(100, 100));
        QCOMPARE(entries, (QStringList{"Show window", "Game", "*Profile 1",
                                       "Check for firmware upgrade", "Exit"}));
        QCOMPARE(run.profiles->Active(), std::wstring(L"Game"));
        QCOMPARE(run.profiles->Chosen(), std::wstring(L"Game"));
        entries.clear();
        WindowRun::ReadNextMenu(0, entries);
        tray->ShowMenu(QPoint(100, 100));
        QCOMPARE(entries.mid(1, 2), (QStringList{"*Game", "Profile 1"}));
    }

    // The tray menu's first entry brings the window back; the icon's tip names the profile.
    void theTrayShowsTheWindowAndNamesTheProfile() {
        WindowRun run;
        QVERIFY(run.Started());
        run.WaitStartedUp();
        auto* tray = run.window->FindChildByName2<kit::SShellNotifyIcon>(L"tray");
        QVERIFY(tray);
        QCOMPARE(tray->TrayIcon().toolTip(), QString::fromStdWString(L"vhidkey \u2013 Profile 1"));
        QCOMPARE(run.profiles->Add(L"Game"), ProfileError::kNone);
        QCOMPARE(run.window->Profiles().Switch(L"Game", ProfileStore::Reason::kByHand),
                 ProfileError::kNone);
        QCOMPARE(tray->TrayIcon().toolTip(), QString::fromStdWString(L"vhidkey \u2013 Game"));
        run.window->hide();
        QStringList entries;
        WindowRun::ReadNextMenu(CMainDlg::kCommandShowWindow, entries);
        tray->ShowMenu(QPoint(100, 100));
        QCOMPARE(entries.value(0), QString("Show window"));
        QVERIFY(QTest::qWaitFor([&] { return run.window->isVisible(); }, 5000));
    }

    // The key function dialog has no minimise of its own. Minimised anyway (a window manager
    // may offer it), it comes back with the window from the tray icon, which never hides the
    // window from under it and leaves the dialog out of reach.
    void theTrayBringsTheKeyFunctionDialogBackWithTheWindow() {
        WindowRun run;
        QVERIFY(run.Started());
        run.WaitStartedUp();
        run.window->show();
        auto* tray = run.window->FindChildByName2<kit::SShellNotifyIcon>(L"tray");
        QVERIFY(tray);
        struct Seen {
            bool minimiseShown = true;
            bool windowShown = false, dialogShown = false, dialogMinimised = true;
            bool fromMenuShown = false;
        } seen;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<kit::SHostDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            seen.minimiseShown = dialog->FindChildByName(L"btnMin")->Widget().isVisibleTo(dialog);
            dialog->showMinimized();
            tray->ToggleHostVisibility();
            seen.windowShown = run.window->isVisible() && !run.window->isMinimized();
            seen.dialogShown = dialog->isVisible();
            seen.dialogMinimised = dialog->isMinimized();
            dialog->showMinimized();
            run.window->showMinimized();
            run.window->OnCommand(CMainDlg::kCommandShowWindow);
            seen.fromMenuShown = !run.window->isMinimized() && !dialog->isMinimized();
            dialog->EndDialog(kit::SHostDialog::kCancel);
        });
        run.window->OnCoordButtonClick(4, L"A", 1, 0, 0, 0);
        QVERIFY(!seen.minimiseShown);
        QVERIFY(seen.windowShown);
        QVERIFY(seen.dialogShown);
        QVERIFY(!seen.dialogMinimised);
        QVERIFY(seen.fromMenuShown);
    }

    // Where no desktop tells the active window (here: offscreen) the window classes entry says
    // so and cannot be chosen.
    void theWindowClassesEntryNeedsADesktopThatTellsTheWindow() {
        WindowRun run;
        QVERIFY(run.Started());
        QStringList entries;
        WindowRun::ReadNextMenu(0, entries);
        run.window->FindChildByName2<kit::SButton>(L"btn_profile_menu")->click();
        QVERIFY(entries.contains("-Window classes: not available on this desktop"));
        QVERIFY(entries.contains("New profile…"));
    }

    // On GNOME the entry and the dialog say whether our extension is on (asked each time the
    // menu shows), and the dialog how to enable it.
    void theWindowClassesEntryTellsWhetherGnomesExtensionIsOn() {
        WindowRun run;
        QVERIFY(run.Started());
        fakes::FakeActiveWindow activeWindow;
        WindowFollower follower(*run.profiles, activeWindow,
                                [](const std::wstring&) { return ProfileError::kNone; });
        std::wstring offExtension = L"vhidkey-windows@vhidkey.org";
        run.window->Profiles().UseWindowFollower(&follower, L"GNOME",
                                                 [&offExtension] { return offExtension; });
        QStringList told;
        auto* timer = new QTimer(run.window.get());
        QObject::connect(timer, &QTimer::timeout, [timer, &told] {
            auto* dialog = QApplication::activeModalWidget();
            auto* following = dialog ? dialog->findChild<QLabel*>("following") : nullptr;
            if (!following) {
                return;
            }
            told << following->text();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        timer->start(20);
        auto* menuButton = run.window->FindChildByName2<kit::SButton>(L"btn_profile_menu");
        QStringList entries;
        WindowRun::ReadNextMenu(ProfilePart::kCommandWindowClasses, entries);
        menuButton->click();
        QVERIFY(
            entries.contains("Window classes… (GNOME: enable the extension to follow windows)"));
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told[0], QString("GNOME: enable the extension to follow windows "
                                  "(\"gnome-extensions enable vhidkey-windows@vhidkey.org\" or "
                                  "the Extensions app)"));
        offExtension.clear();
        entries.clear();
        WindowRun::ReadNextMenu(ProfilePart::kCommandWindowClasses, entries);
        menuButton->click();
        QVERIFY(entries.contains("Window classes… (following windows on GNOME)"));
        QTRY_COMPARE(told.size(), 2);
        QCOMPARE(told[1], QString("following windows on GNOME"));
        timer->stop();
    }

    // Where windows are followed the entry names the desktop and asks for the active profile's
    // classes, one a line, and the window follower knows them at once.
    void theWindowClassesEntryKeepsTheTypedClasses() {
        WindowRun run;
        QVERIFY(run.Started());
        fakes::FakeActiveWindow activeWindow;
        WindowFollower follower(*run.profiles, activeWindow,
                                [](const std::wstring&) { return ProfileError::kNone; });
        run.window->Profiles().UseWindowFollower(&follower, L"X11");
        QStringList entries;
        WindowRun::ReadNextMenu(ProfilePart::kCommandWindowClasses, entries);
        // The windows open now are offered by application id where there is one, else by class.
        activeWindow.SetOpen({platform::ApplicationWindow("foot"),
                              {"navigator", "Firefox"},
                              platform::ApplicationWindow("foot")});
        QStringList offered;
        auto* timer = new QTimer(run.window.get());
        QObject::connect(timer, &QTimer::timeout, [timer, &offered] {
            auto* dialog = QApplication::activeModalWidget();
            auto* editor = dialog ? dialog->findChild<QPlainTextEdit*>() : nullptr;
            auto* open = dialog ? dialog->findChild<QListWidget*>() : nullptr;
            if (!editor || !open) {
                return;
            }
            timer->stop();
            for (int row = 0; row < open->count(); ++row) {
                offered.append(open->item(row)->text());
            }
            editor->setPlainText(" xterm\nFirefox\n\n");
            // Picking an open window's application adds it once, whatever its letter case.
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == QLatin1String("Add")) {
                    open->setCurrentRow(0);
                    button->click();
                    open->setCurrentRow(1);
                    button->click();
                }
            }
            QMetaObject::invokeMethod(dialog, "accept");
        });
        timer->start(20);
        run.window->FindChildByName2<kit::SButton>(L"btn_profile_menu")->click();
        QVERIFY(entries.contains("Window classes… (following windows on X11)"));
        QCOMPARE(offered, (QStringList{"foot", "Firefox"}));
        const std::wstring active = run.profiles->Active();
        QCOMPARE(ReadWindowClasses(run.profiles->FolderOf(active)),
                 (std::vector<std::string>{"xterm", "Firefox", "foot"}));
        QCOMPARE(run.profiles->Add(L"Other"), ProfileError::kNone);
        QCOMPARE(run.profiles->Switch(L"Other"), ProfileError::kNone);
        QCOMPARE(follower.ProfileFor({"navigator", "firefox"}), active);
    }

    void cancelledResetChangesNothing() {
        WindowRun run;
        QVERIFY(run.Started());
        const int64_t startedAt = run.WaitStartedUp();
        Perform(*run.window, SelectEffect(5));
        const QString effects = run.DataFile("ledeffect.xml");
        WindowRun::AnswerNextBox(L"button2nd");
        run.window->FindChildByName2<kit::SButton>(L"btn_restore_factory")->click();
        run.Settle();
        QVERIFY(!run.window->Panels().Status().resetPending());
        QCOMPARE(run.DataFile("ledeffect.xml"), effects);
        QCOMPARE(run.SetFeaturesAfter(startedAt).size(), std::size_t(1));
        for (const KeyboardRecord& record : run.run.KeyboardRecords()) {
            QVERIFY(record.request != "write");
        }
    }

    // Enter on the reset question gives its safe answer: nothing is reset.
    void enterOnTheResetQuestionCancels() {
        WindowRun run;
        QVERIFY(run.Started());
        const int64_t startedAt = run.WaitStartedUp();
        Perform(*run.window, SelectEffect(5));
        const QString effects = run.DataFile("ledeffect.xml");
        bool pressed = false;
        WindowRun::PressOnNextBox(Qt::Key_Return, pressed);
        run.window->FindChildByName2<kit::SButton>(L"btn_restore_factory")->click();
        QVERIFY2(pressed, "no button of the question had the focus");
        run.Settle();
        QVERIFY(!run.window->Panels().Status().resetPending());
        QCOMPARE(run.DataFile("ledeffect.xml"), effects);
        QCOMPARE(run.SetFeaturesAfter(startedAt).size(), std::size_t(1));
        for (const KeyboardRecord& record : run.run.KeyboardRecords()) {
            QVERIFY(record.request != "write");
        }
    }

    // The language chosen in the window is the user's: kept in the data folder (the program
    // folder is read-only when installed), where the next start reads it first. Qt's own texts
    // (stock buttons, file dialogs) follow it.
    void theChosenLanguageIsKeptAndQtsTextsFollow() {
        WindowRun run;
        QVERIFY(run.Started());
        QVERIFY(run.window->SwitchLanguage(Language::Chinese));
        QVERIFY(run.DataFile("language.xml").contains("<local language=\"cn\""));
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        QVERIFY(run.window->SwitchLanguage(Language::English));
        QVERIFY(run.DataFile("language.xml").contains("<local language=\"en\""));
        QCOMPARE(cancel, QString::fromUtf8("取消"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
    }

    void versionLabelInBothLanguages() {
        const struct {
            const char* firmware;
            const wchar_t* english;
            const wchar_t* number;  // after the translated "Firmware"; empty for version 0
        } versions[] = {{"0.0", L"Firmware: Early version", L""},
                        {"1.0", L"Firmware: v1.0", L": v1.0"},
                        {"1.10", L"Firmware: v1.10", L": v1.10"}};
        for (const auto& version : versions) {
            WindowRun run(version.firmware);
            QVERIFY(run.Started());
            QCOMPARE(QString::fromStdWString(run.VersionLabel()),
                     QString::fromStdWString(version.english));
            QVERIFY(run.window->SwitchLanguage(Language::Chinese));
            const auto& translators = run.app->Translators();
            const std::wstring firmware = translators.Translate(L"", L"Firmware");
            QVERIFY(firmware != L"Firmware");
            const std::wstring expected = *version.number
                                              ? firmware + version.number
                                              : firmware + translators.Translate(L"", L": ") +
                                                    translators.Translate(L"", L"Early version");
            QCOMPARE(QString::fromStdWString(run.VersionLabel()),
                     QString::fromStdWString(expected));
        }
    }

    void effectAndSideModeNamesInBothLanguages() {
        WindowRun run;
        QVERIFY(run.Started());
        const struct {
            const wchar_t* list;
            int count;
        } lists[] = {{L"cbx_color_effect", 22}, {L"cbx_side_color_effect", 12}};
        for (const auto& list : lists) {
            auto* combo = run.window->FindChildByName2<kit::SComboBox>(list.list);
            QCOMPARE(combo->GetCount(), list.count);
            QStringList english;
            for (int i = 0; i < list.count; ++i) {
                english << QString::fromStdWString(combo->GetItemText(i));
            }
            QCOMPARE(english.removeDuplicates(), 0);
            QVERIFY(run.window->SwitchLanguage(Language::Chinese));
            for (int i = 0; i < list.count; ++i) {
                const QString chinese = combo->itemText(i);
                QVERIFY(!chinese.isEmpty());
                QVERIFY2(chinese != english[i], qPrintable(english[i]));
            }
            QVERIFY(run.window->SwitchLanguage(Language::English));
        }
    }

    void startWithTheDesktopIsTickedAndToggledFromTheMoreMenu() {
        WindowRun run;
        QVERIFY(run.Started());
        const QString entry =
            QString::fromStdString(run.run.configHome() + "/autostart/vhidkey.desktop");
        for (const bool on : {true, false}) {
            bool ticked = on;
            WindowRun::ChooseInNextMenu(CMainDlg::kCommandAutostart, ticked);
            run.window->ShowMoreMenu();
            QCOMPARE(ticked, !on);
            QCOMPARE(QFile::exists(entry), on);
            if (on) {
                QFile file(entry);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY(file.readAll().contains(" --autostart\n"));
            }
        }
    }

    void firmwareCheckAtTheLatestVersionDoesNotReopen() {
        WindowRun run("1.0");
        QVERIFY(run.Started());
        const int64_t startedAt = run.WaitStartedUp();
        fakes::TraceCapture traces;
        run.window->OnCommand(1);
        QVERIFY(
            traces.Contains("Warning: The firmware is already the latest version and no "
                            "upgrade is required.\n"));
        for (const KeyboardRecord& record : run.run.KeyboardRecords()) {
            QVERIFY(record.seq <= startedAt);
        }
    }

    void firmwareCheckAtAnotherVersionReopensAndAsksAgain() {
        WindowRun run("1.2");
        QVERIFY(run.Started());
        const int64_t startedAt = run.WaitStartedUp();
        QVERIFY(run.run.Control("firmware 1.3"));
        fakes::TraceCapture traces;
        run.window->OnCommand(1);
        QCOMPARE(QString::fromStdWString(run.VersionLabel()), QString("Firmware: v1.3"));
        QVERIFY(traces.Contains("Warning: No newer firmware is available for this keyboard.\n"));
        const auto sets = run.SetFeaturesAfter(startedAt);
        QCOMPARE(sets.size(), std::size_t(1));
        QCOMPARE(sets[0].bytes, std::string("07 f1 00 00 00 00 00 00"));
    }

    // A picture of the profile menu for the documentation, when asked for: the window's top
    // right corner with the menu open under the "…" button.
    void profileMenuPicture() {
        const char* folder = std::getenv("VHK_SCREENSHOT_DIR");
        if (!folder) {
            QSKIP("VHK_SCREENSHOT_DIR not set");
        }
        WindowRun run;
        QVERIFY(run.Started());
        // As on an X11 desktop, where the window classes entry is there to choose.
        fakes::FakeActiveWindow activeWindow;
        WindowFollower follower(*run.profiles, activeWindow,
                                [](const std::wstring&) { return ProfileError::kNone; });
        run.window->Profiles().UseWindowFollower(&follower, L"X11");
        run.window->move(0, 0);
        run.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
        bool saved = false;
        int shownFor = 0;  // ticks: the X server draws the menu after it maps
        auto* timer = new QTimer(run.window.get());
        QObject::connect(timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || ++shownFor < 6) {
                return;
            }
            timer->stop();
            const int left = run.window->width() - 560;
            const QRect area(left, 0, menu->geometry().right() + 9 - left, 260);
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            const qreal ratio = screen.devicePixelRatio();
            const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
            saved = screen.copy(pixels).save(QString("%1/profile-menu.png").arg(folder));
            menu->close();
        });
        timer->start(50);
        run.window->FindChildByName2<kit::SButton>(L"btn_profile_menu")->click();
        QVERIFY(saved);
    }

    // Pictures of the menus and dialogs in the program's look for the documentation, when asked
    // for: the "more" menu, the rename dialog, and in Chinese the file dialog of the macro
    // groups' import.
    void menuAndDialogPictures() {
        const char* folder = std::getenv("VHK_SCREENSHOT_DIR");
        if (!folder) {
            QSKIP("VHK_SCREENSHOT_DIR not set");
        }
        WindowRun run;
        QVERIFY(run.Started());
        run.window->move(0, 0);
        run.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
        const QString path = QString("%1/look-%2.png").arg(folder);
        QVERIFY(PictureOfNextPopup(path.arg("more-menu"), [&] {
            run.window->FindChildByName2<kit::SButton>(L"btn_more")->click();
        }));
        bool ticked = false;
        WindowRun::ChooseInNextMenu(ProfilePart::kCommandRename, ticked);
        QVERIFY(PictureOfNextPopup(path.arg("rename"), [&] {
            run.window->FindChildByName2<kit::SButton>(L"btn_profile_menu")->click();
        }));
        QVERIFY(run.window->SwitchLanguage(Language::Chinese));
        bool filePicture = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            auto* import =
                dialog ? kit::Control::From(dialog)->FindChildByName2<kit::SButton>(L"groupImport")
                       : nullptr;
            if (import) {
                filePicture =
                    PictureOfNextPopup(path.arg("file-dialog-cn"), [import] { import->click(); });
            }
            if (auto* keyDialog = dynamic_cast<kit::SHostDialog*>(dialog)) {
                keyDialog->EndDialog(kit::SHostDialog::kCancel);
            }
        });
        run.window->OnCoordButtonClick(4, L"A", 1, 0, 0, 0);
        QVERIFY(filePicture);
        QVERIFY(run.window->SwitchLanguage(Language::English));
    }

    // Pictures of the four effect pages for the documentation, when asked for.
    void effectPagePictures() {
        const char* folder = std::getenv("VHK_SCREENSHOT_DIR");
        if (!folder) {
            QSKIP("VHK_SCREENSHOT_DIR not set");
        }
        WindowRun run;
        QVERIFY(run.Started());
        run.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
        // Each selection changes the list, so each page is shown in turn.
        const struct {
            int effect;
            int page;
        } pages[] = {{5, 0}, {10, 1}, {0, 2}, {21, 3}};
        for (const auto& page : pages) {
            Perform(*run.window, SelectEffect(page.effect));
            QTest::qWait(50);
            const QString path = QString("%1/lighting-page-%2.png").arg(folder).arg(page.page);
            QVERIFY(ScreenPicture(*run.window).save(path));
        }
    }
};

static RegisterTest<MainWindowSimTest> registerMainWindowSimTest;

#include "MainWindowSimTest.moc"
