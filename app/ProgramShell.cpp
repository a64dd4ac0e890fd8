#include "app/ProgramShell.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>

#include "app/AppConfig.h"
#include "app/CommandLine.h"
#include "app/MissingResources.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/TerminationSignals.h"
#include "platform/Trace.h"
#include "ui/controls/ProgramControls.h"
#include "ui/kit/SApplication.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/InstanceMark.h"
#include "ui/main/LanguageSwitch.h"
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

// Shows this instance's window when a later start asks for it.
class InstanceRequests {
public:
    InstanceRequests(SingleInstance& instance, std::wstring name)
        : instance_(instance), name_(std::move(name)) {
        if (instance.ListenFd() < 0) {
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(instance.ListenFd(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            if (instance_.AcceptShowRequest()) {
                platform::Trace("instance: another start asked for the window; %d shown\n",
                                ShowMarkedWindows(name_));
            }
        });
    }

private:
    SingleInstance& instance_;
    std::wstring name_;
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

int RunMainWindow(kit::SApplication& app, SingleInstance& instance, const std::wstring& name,
                  bool hidden) {
    CMainDlg window;
    window.Create();
    window.InitWindow();
    CentreOnScreen(window);
    if (!hidden) {
        window.show();
    }
    InstanceRequests requests(instance, name);
    TerminationWatch termination(window);
    platform::Trace("vhidkey: running\n");
    return app.Run(window);
}

}  // namespace

int RunProgram(int& argc, char** argv, const std::wstring& programDirectory,
               const std::wstring& commandLine) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vhidkey"));
    QApplication::setQuitOnLastWindowClosed(false);
    kit::SApplication app(L"uires");
    if (!ResourceFolderUsable(app)) {
        return kExitWithoutResources;
    }
    SetUpKit(app);
    LoadDataFiles(programDirectory);

    const std::wstring name = InstanceName(app);
    SingleInstance instance;
    switch (instance.Acquire(name)) {
        case SingleInstance::Role::kLater:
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
    return RunMainWindow(app, instance, name, StartsHidden(commandLine));
}
