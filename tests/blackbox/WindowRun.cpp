/*
 * Builds the program's main window in a private program folder over that folder's simulator,
 * following the program's own start-up order, and offers helpers to read keyboard records and to
 * answer message boxes and pop-up menus. The constructor starts the simulator, points environment
 * variables and the program directory at the folder, then creates the application, loads
 * configuration and data, opens the profile store and creates the window. The box and menu helpers
 * must be armed before the click that opens the box or menu. Their QTimer keeps firing inside the
 * modal loop, acts once on what it finds and then deletes itself.
 */
#include "WindowRun.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "config/AppConfig.h"
#include "platform/ProgramDir.h"
#include "profiles/DataFiles.h"
#include "profiles/DataFolderStart.h"
#include "ui/controls/ProgramControls.h"
#include "ui/kit/SButton.h"
#include "ui/kit/SMenu.h"
#include "ui/kit/SWindow.h"
#include "ui/main/Warnings.h"
#include "uires/NamedIds.h"

using blackbox::KeyboardRecord;

// A failed simulator start is recorded rather than stopping set-up; Started() reports it together
// with the profile store result.
WindowRun::WindowRun(const std::string& firmware) {
    started_ = run.StartSimulator(firmware);
    // The last argument 1 overwrites any value, so each WindowRun points the process at its own
    // folder; the variables stay set after destruction.
    setenv("VHID_ROOT", run.root().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (run.folder() + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", run.configHome().c_str(), 1);
    const std::wstring dir(run.programDir().begin(), run.programDir().end());
    platform::SetProgramDirectoryForTesting(dir);
    // The application is created before ui definitions, language and control factories are added
    // to it, and before any window exists.
    app = std::make_unique<kit::SApplication>(dir + L"/uires");
    app->NamedIds().Set(uires::NamedIds());
    app->LoadUiDef(L"uidef:xml_init");
    AppConfig::instance().load(dir + L"/config.xml");
    InstallLanguage(*app, Language::English);
    RegisterProgramControls(app->Factory());
    const std::wstring dataFolder = PrepareDataFolder(dir);
    profiles = std::make_unique<ProfileStore>(dataFolder);
    // As with the simulator, an open failure is only recorded.
    profilesOpen_ = profiles->Open() == ProfileError::kNone;
    LoadDataFiles(dataFolder);
    // The window is built only after the store is open and data files are loaded; UseStore comes
    // before Create and InitWindow.
    window = std::make_unique<CMainDlg>();
    window->Profiles().UseStore(*profiles);
    window->Create();
    window->InitWindow();
}

WindowRun::~WindowRun() {
    // Destroys in reverse order of creation, window before application, then clears the
    // program-directory override so later tests do not inherit it.
    window.reset();
    app.reset();
    platform::SetProgramDirectoryForTesting({});
}

void WindowRun::Settle() const {
    // Queues an empty task on the keyboard writer and returns through the same Call.
    window->Context().keyboardWriter.Call([] {});
}

std::vector<KeyboardRecord> WindowRun::SetFeaturesAfter(int64_t seq) const {
    std::vector<KeyboardRecord> sets;
    for (const KeyboardRecord& record : run.KeyboardRecords()) {
        // Keeps records numbered strictly after seq, in the order KeyboardRecords gives them.
        if (record.seq > seq && record.request == "set_feature") {
            sets.push_back(record);
        }
    }
    return sets;
}

int64_t WindowRun::WaitStartedUp() const {
    // Start-up counts as done once at least four set_feature records exist within 20 s; on timeout
    // 0 is returned.
    if (!QTest::qWaitFor([this] { return SetFeaturesAfter(0).size() >= 4; }, 20000)) {
        return 0;
    }
    const auto records = run.KeyboardRecords();
    // Also 0 when there are no records at all.
    return records.empty() ? 0 : records.back().seq;
}

QString WindowRun::DataFile(const char* name) const {
    return QString::fromStdString(run.ReadDataFile(name));
}

std::wstring WindowRun::VersionLabel() const {
    return window->FindChildByName2<kit::SStatic>(L"version")->GetWindowText();
}

void WindowRun::AnswerNextBox(const wchar_t* button) {
    KitWarnings::ShowWithoutDisplayForTesting(true);
    // The timer has no parent and frees itself with deleteLater once a box is found; it polls
    // every 20 ms.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        QWidget* box = QApplication::activeModalWidget();
        kit::Control* control = box ? kit::Control::From(box) : nullptr;
        // A modal widget counts only when kit::Control::From knows it as a kit control.
        if (!control) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        // The timer is already stopped, so when no button of that name exists the box stays open.
        if (auto* choice = control->FindChildByName2<kit::SButton>(button)) {
            choice->click();
        }
    });
    timer->start(20);
}

void WindowRun::PressOnNextBox(Qt::Key key, bool& pressed) {
    KitWarnings::ShowWithoutDisplayForTesting(true);
    // Reset before arming, so a box that never comes leaves pressed false.
    pressed = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, key, &pressed] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !kit::Control::From(box)) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        // A box with no focused control would wait for ever: closing it cancels.
        QWidget* focused = box->focusWidget();
        pressed = focused != nullptr;
        if (focused) {
            QTest::keyClick(focused, key);
        } else {
            box->close();
        }
    });
    timer->start(20);
}

// Runs `act` on the next pop-up menu once it is open.
static void WhenNextMenuOpens(std::function<void(QMenu&)> act) {
    // Any QMenu that is the active popup qualifies; unlike the box helpers, no kit control is
    // required.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*menu);
    });
    timer->start(20);
}

void WindowRun::ChooseInNextMenu(int id, bool& ticked) {
    // ticked is captured by reference, so the caller's bool must outlive the menu.
    WhenNextMenuOpens([id, &ticked](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            // When several actions carry the id, the last one is ticked and active; when none
            // does, ticked is left untouched.
            if (kit::SMenu::CommandOf(action) == id) {
                ticked = action->isChecked();
                menu.setActiveAction(action);
            }
        }
        // Return triggers whichever action is active, as a keyboard user would.
        QTest::keyClick(&menu, Qt::Key_Return);
    });
}

void WindowRun::ReadNextMenu(int id, QStringList& entries) {
    WhenNextMenuOpens([id, &entries](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator()) {
                // The "*" mark comes before the "-" mark: a ticked, disabled "Open" reads
                // "*-Open". Separators add no entry but are still checked against the id.
                entries << QString(action->isChecked() ? "*" : "") +
                               (action->isEnabled() ? "" : "-") + action->text();
            }
            if (id != 0 && kit::SMenu::CommandOf(action) == id) {
                menu.setActiveAction(action);
            }
        }
        // With id 0 nothing is chosen and the menu is just closed.
        if (id != 0) {
            QTest::keyClick(&menu, Qt::Key_Return);
        } else {
            menu.close();
        }
    });
}
