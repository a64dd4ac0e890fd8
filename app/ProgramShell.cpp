#include "app/ProgramShell.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>

#include "app/AppConfig.h"
#include "app/CommandLine.h"
#include "app/InstanceCommands.h"
#include "app/MissingResources.h"
#include "app/ProfileStore.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/TerminationSignals.h"
#include "app/WindowFollower.h"
#include "platform/Trace.h"
#include "platform/linux/X11ActiveWindow.h"
#include "ui/controls/ProgramControls.h"
#include "ui/kit/SApplication.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/InstanceMark.h"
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
    AppConfig::instance().load();
    const Language language =
        AppConfig::instance().languageIsChinese ? Language::Chinese : Language::English;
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
    QRect frame(QPoint(), window.frameSize());
    frame.moveCenter(area.center());
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    window.move(frame.topLeft());
}

// Answers later starts: shows this instance's window, or carries out their command line.
class InstanceRequests {
public:
    InstanceRequests(SingleInstance& instance, std::wstring name, CMainDlg& window)
        : instance_(instance), name_(std::move(name)), window_(window) {
        if (instance.ListenFd() < 0) {
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(instance.ListenFd(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Serve(); });
    }

private:
    void Serve() {
        const auto request = instance_.AcceptRequest();
        const auto command = request ? CommandOfRequest(request->line) : std::nullopt;
        if (!command) {
            if (request) {
                platform::Trace("instance: unknown request ignored\n");
            }
            return;
        }
        if (command->kind == ProgramCommand::Kind::kStart) {
            platform::Trace("instance: another start asked for the window; %d shown\n",
                            ShowMarkedWindows(name_));
            return;
        }
        ProfilePart& profiles = window_.Profiles();
        if (!profiles.Store()) {
            SingleInstance::Answer(*request, EncodeAnswer({1, "vhidkey: no profiles here\n"}));
            return;
        }
        const CommandAnswer answer = CarryOut(
            *command, *profiles.Store(),
            [&profiles](const std::wstring& profile) {
                return profiles.Switch(profile, ProfileStore::Reason::kByHand);
            },
            Running::kYes);
        SingleInstance::Answer(*request, EncodeAnswer(answer));
    }

    SingleInstance& instance_;
    std::wstring name_;
    CMainDlg& window_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Closes the window, as its Close command does, when the process is asked to end.
class TerminationWatch {
public:
    explicit TerminationWatch(CMainDlg& window) {
        const int fd = InstallTerminationSignals();
        if (fd < 0) {
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [fd, &window] {
            if (DrainTerminationSignals(fd)) {
                platform::Trace("vhidkey: asked to end; closing the main window\n");
                window.OnCommand(CMainDlg::kCommandClose);
            }
        });
    }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Switching by application, where the desktop is X11: the profile follows the active window.
// On Wayland the window of another program is not to be known, so nothing is set up.
class WindowWatch {
public:
    explicit WindowWatch(ProfilePart& profiles) {
        if (!profiles.Store() || QGuiApplication::platformName() != QLatin1String("xcb")) {
            return;
        }
        source_ = platform::X11ActiveWindow::Create();
        if (!source_) {
            return;
        }
        follower_ = std::make_unique<WindowFollower>(
            *profiles.Store(), *source_, [&profiles](const std::wstring& profile) {
                return profiles.Switch(profile, ProfileStore::Reason::kByWindow);
            });
        notifier_ = std::make_unique<QSocketNotifier>(source_->fd(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                         [this] { follower_->OnWindowChange(); });
        profiles.UseWindowFollower(follower_.get());
        follower_->FollowCurrent();
    }

private:
    std::unique_ptr<platform::X11ActiveWindow> source_;
    std::unique_ptr<WindowFollower> follower_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

int RunMainWindow(kit::SApplication& app, SingleInstance& instance, ProfileStore* profiles,
                  const std::wstring& name, StartMode mode) {
    CMainDlg window;
    if (profiles) {
        window.Profiles().UseStore(*profiles);
    }
    window.Panels().Status().WarnWhenMissingAtStart(mode != StartMode::kAtLogin);
    window.Create();
    window.InitWindow();
    CentreOnScreen(window);
    if (mode == StartMode::kShown) {
        window.show();
    }
    InstanceRequests requests(instance, name, window);
    TerminationWatch termination(window);
    WindowWatch windows(window.Profiles());
    platform::Trace("vhidkey: running\n");
    return app.Run(window);
}

}  // namespace

int RunProgram(int& argc, char** argv, const std::wstring& programDirectory, StartMode mode) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vhidkey"));
    QApplication::setQuitOnLastWindowClosed(false);
    kit::SApplication app(L"uires");
    if (!ResourceFolderUsable(app)) {
        return kExitWithoutResources;
    }
    SetUpKit(app);

    const std::wstring name = InstanceName(app);
    SingleInstance instance;
    switch (instance.Acquire(name)) {
        case SingleInstance::Role::kLater:
            if (mode == StartMode::kAtLogin) {
                platform::Trace("instance: already running; the start at login leaves it be\n");
                return 0;
            }
            if (!instance.AskFirstToShow()) {
                platform::Trace("instance: another instance holds %s but did not answer\n",
                                instance.LockPath().c_str());
            }
            return 0;
        case SingleInstance::Role::kFailed:
            platform::Trace("instance: no single-instance lock; starting anyway\n");
            break;
        case SingleInstance::Role::kFirst:
            break;
    }
    // Only the instance that owns the files takes over an older run's files, finishes what a
    // killed profile switch left, and loads them after that.
    const std::wstring dataFolder = PrepareDataFolder(programDirectory);
    BackgroundDataSaves saves;
    ProfileStore profiles(dataFolder, saves.Saver());
    const bool profilesKept = !dataFolder.empty() && profiles.Open() == ProfileError::kNone;
    if (!profilesKept) {
        platform::Trace("start-up: no profiles; the data files are used as they are\n");
    }
    LoadDataFiles(dataFolder);
    return RunMainWindow(app, instance, profilesKept ? &profiles : nullptr, name, mode);
}
