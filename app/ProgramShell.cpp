/*
 * Runs the program from start to exit. Qt and the kit come up and the resource folder is checked;
 * the single-instance lock then decides whether this start becomes the instance or passes its
 * request to the running one and ends. The instance prepares and locks the data folder, opens the
 * profiles, loads the data files and runs the main window. While the window runs, InstanceRequests
 * answers later starts, TerminationWatch turns termination signals into the window's Close
 * command, and WindowWatch is built on the profiles; all three are locals of RunMainWindow.
 */
#include "app/ProgramShell.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QSocketNotifier>

#include <cstdio>
#include <optional>

#include "app/CommandLine.h"
#include "app/DataFolderLock.h"
#include "app/InstanceCommands.h"
#include "app/InstanceServer.h"
#include "app/MissingResources.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "app/WindowWatch.h"
#include "config/AppConfig.h"
#include "platform/DataFolder.h"
#include "platform/Trace.h"
#include "profiles/BackgroundDataSaves.h"
#include "profiles/DataFiles.h"
#include "profiles/DataFolderStart.h"
#include "profiles/ProfileStore.h"
#include "ui/controls/ProgramControls.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/WindowPlacement.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/InstanceMark.h"
#include "ui/main/LanguageChoice.h"
#include "ui/main/LanguageSwitch.h"
#include "ui/main/MainPanels.h"
#include "uires/NamedIds.h"

namespace {

void SetUpKit(kit::SApplication& app) {
    app.NamedIds().Set(uires::NamedIds());
    if (!app.LoadUiDef(L"uidef:xml_init")) {
        platform::Trace(
            "start-up: no UI definition; the window has no string, colour or skin "
            "tables\n");
    }
    // The configuration loads before the language is picked, since StartLanguage takes its
    // languageIsChinese.
    AppConfig::instance().load();
    const Language language = StartLanguage(
        ReadLanguageChoice(platform::DataFilePath(kLanguageChoiceFile)),
        QLocale::system().name().toStdString(), AppConfig::instance().languageIsChinese);
    InstallLanguage(app, language);
    RegisterProgramControls(app.Factory());
}

// Centred in the work area of the screen it is on (else the primary one), kept inside it.
void CentreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    kit::CentreWindow(window, area, area);
}

// Answers later starts: shows this instance's window, or carries out their command line.
class InstanceRequests {
public:
    InstanceRequests(SingleInstance& instance, std::wstring name, CMainDlg& window)
        : name_(std::move(name)),
          window_(window),
          server_(instance, [this](SingleInstance::Request& request) { Serve(request); }) {}

private:
    void Serve(SingleInstance::Request& request) {
        const auto command = CommandOfRequest(request.line);
        if (!command) {
            platform::Trace("instance: unknown request ignored\n");
            return;
        }
        // A plain start raises this instance's marked windows and gets no answer back.
        if (command->kind == ProgramCommand::Kind::kStart) {
            platform::Trace("instance: another start asked for the window; %d shown\n",
                            ShowMarkedWindows(name_));
            return;
        }
        ProfilePart& profiles = window_.Profiles();
        // There is no store when RunProgram could not keep profiles; the request is then refused
        // with exit code 1.
        if (!profiles.Store()) {
            SingleInstance::Answer(request, EncodeAnswer({1, "vhidkey: no profiles here\n"}));
            return;
        }
        // Switches go through ProfilePart so the running window reloads; Running::kYes tells
        // CarryOut that the change happens now.
        const CommandAnswer answer = CarryOut(
            *command, *profiles.Store(),
            [&profiles](const std::wstring& profile) {
                return profiles.Switch(profile, ProfileStore::Reason::kByHand);
            },
            Running::kYes);
        SingleInstance::Answer(request, EncodeAnswer(answer));
    }

    std::wstring name_;
    CMainDlg& window_;
    InstanceServer server_;
};

// Closes the window, as its Close command does, when the process is asked to end.
class TerminationWatch {
public:
    explicit TerminationWatch(CMainDlg& window) {
        const int fd = InstallTerminationSignals();
        // Without a descriptor no signal is watched here.
        if (fd < 0) {
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [fd, &window] {
            // The window is closed only when draining reports a signal.
            if (DrainTerminationSignals(fd)) {
                platform::Trace("vhidkey: asked to end; closing the main window\n");
                window.OnCommand(CMainDlg::kCommandClose);
            }
        });
    }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

int RunMainWindow(kit::SApplication& app, SingleInstance& instance, ProfileStore* profiles,
                  const std::wstring& name, StartMode mode) {
    CMainDlg window;
    if (profiles) {
        window.Profiles().UseStore(*profiles);
    }
    // The start-up warning is off only for a start at login.
    window.Panels().Status().WarnWhenMissingAtStart(mode != StartMode::kAtLogin);
    window.Create();
    window.InitWindow();
    CentreOnScreen(window);
    // The window is made and centred in every mode but shown only in kShown.
    if (mode == StartMode::kShown) {
        window.show();
    }
    // These watchers start after the window exists and, as locals, are destroyed in reverse order
    // when app.Run returns, before the window itself.
    InstanceRequests requests(instance, name, window);
    TerminationWatch termination(window);
    WindowWatch windows(window.Profiles());
    platform::Trace("vhidkey: running\n");
    return app.Run(window);
}

// The exit code of a start that does not become the instance: it reached the running one, or
// found the lock held by a process that never answered.
std::optional<int> EndAsLaterStart(SingleInstance& instance, SingleInstance::Role role,
                                   StartMode mode) {
    switch (role) {
        case SingleInstance::Role::kLater:
            // A second start at login ends with 0 and leaves the running window alone.
            if (mode == StartMode::kAtLogin) {
                platform::Trace("instance: already running; the start at login leaves it be\n");
                return 0;
            }
            // Otherwise it asks the running instance to show its window: 0 when that was taken, 1
            // when not.
            if (instance.AskFirstToShow()) {
                return 0;
            }
            std::fputs("vhidkey: the running vhidkey did not take the request\n", stderr);
            return 1;
        case SingleInstance::Role::kUnanswered:
            std::fprintf(stderr, "vhidkey: %s is held by a process that does not answer\n",
                         instance.LockPath().c_str());
            return 1;
        case SingleInstance::Role::kFailed:
            platform::Trace(
                "instance: no single-instance lock; later starts will not find this "
                "one, and the lock of the data folder keeps them out\n");
            return std::nullopt;
        case SingleInstance::Role::kFirst:
            return std::nullopt;
    }
    // Reached only for a role outside the enumeration.
    return std::nullopt;
}

}  // namespace

int RunProgram(int& argc, char** argv, const std::wstring& programDirectory, StartMode mode) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vhidkey"));
    // Qt must not quit on its own when the last window closes: the window may never be shown at
    // all, as in a start at login.
    QApplication::setQuitOnLastWindowClosed(false);
    kit::SApplication app(L"uires");
    // Checked before the kit is set up and before the instance lock, so a broken install ends with
    // kExitWithoutResources without touching either.
    if (!ResourceFolderUsable(app)) {
        return kExitWithoutResources;
    }
    SetUpKit(app);

    const std::wstring name = InstanceName(app);
    SingleInstance instance;
    const SingleInstance::Role role = instance.Acquire(name, SingleInstance::Mode::kInstance);
    // A value ends this start with that code; nullopt means it goes on as the instance.
    if (const std::optional<int> exitCode = EndAsLaterStart(instance, role, mode)) {
        return *exitCode;
    }
    // The folder is made, and an older run's files copied into it (never over a file there),
    // before its lock can lie in it; only the holder of that lock finishes what a killed
    // profile switch left and loads the files.
    const std::wstring dataFolder = PrepareDataFolder(programDirectory);
    FolderLock dataLock;
    if (!LockDataFolder(dataLock, dataFolder, role)) {
        return 1;
    }
    BackgroundDataSaves saves;
    ProfileStore profiles(dataFolder, saves.Saver());
    // An empty data folder path skips Open; without kept profiles the window gets no store and the
    // files are loaded as they are.
    const bool profilesKept = !dataFolder.empty() && profiles.Open() == ProfileError::kNone;
    if (!profilesKept) {
        platform::Trace("start-up: no profiles; the data files are used as they are\n");
    }
    // Loaded after Open, so a switch that Open finished is already in the top files.
    LoadDataFiles(dataFolder);
    return RunMainWindow(app, instance, profilesKept ? &profiles : nullptr, name, mode);
}
