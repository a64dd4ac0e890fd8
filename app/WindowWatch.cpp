#include "app/WindowWatch.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cstdlib>

#include "app/KWinActiveWindow.h"
#include "platform/Trace.h"
#include "platform/linux/WlrActiveWindow.h"
#include "platform/linux/X11ActiveWindow.h"
#include "profiles/WindowFollower.h"
#include "ui/main/ProfilePart.h"

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The wlroots compositor by the name the session gives it (its first desktop name), else by
// the one whose control socket it has; the menu shows it.
std::wstring WlrootsDesktopName() {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    std::string name = desktops ? desktops : "";
    name = name.substr(0, name.find(':'));
    if (name.empty()) {
        name = Set("SWAYSOCK") ? "sway" : "wlroots";
    }
    return QString::fromStdString(name).toStdWString();
}

}  // namespace

WindowWatch::WindowWatch(ProfilePart& profiles) {
    if (!profiles.Store()) {
        return;
    }
    std::wstring desktop;
    source_ = OpenSource(desktop);
    if (!source_) {
        platform::Trace(
            "windows: this desktop tells no active window; profiles do not follow "
            "windows\n");
        return;
    }
    follower_ = std::make_unique<WindowFollower>(
        *profiles.Store(), *source_, [&profiles](const std::wstring& profile) {
            return profiles.Switch(profile, ProfileStore::Reason::kByWindow);
        });
    profiles.UseWindowFollower(follower_.get(), desktop);
    platform::Trace("windows: following windows on %s\n",
                    QString::fromStdWString(desktop).toUtf8().constData());
    follower_->FollowCurrent();
}

WindowWatch::~WindowWatch() = default;

std::unique_ptr<platform::IActiveWindow> WindowWatch::OpenSource(std::wstring& desktop) {
    if (Set("WAYLAND_DISPLAY")) {
        if (auto wlroots = platform::WlrActiveWindow::Create()) {
            desktop = WlrootsDesktopName();
            Watch(*wlroots);
            return wlroots;
        }
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (auto kwin = KWinActiveWindow::Create(QDBusConnection::sessionBus(), runtime,
                                                 [this] { OnChange(); })) {
            desktop = L"KDE Plasma";
            return kwin;
        }
        return nullptr;
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x11 = platform::X11ActiveWindow::Create()) {
            desktop = L"X11";
            Watch(*x11);
            return x11;
        }
    }
    return nullptr;
}

void WindowWatch::Watch(platform::IConnectedActiveWindow& source) {
    connected_ = &source;
    notifier_ = std::make_unique<QSocketNotifier>(source.fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
}

void WindowWatch::OnReadable() {
    OnChange();
    if (!connected_->Connected()) {
        // A socket at its end stays readable; nothing more comes from it.
        notifier_->setEnabled(false);
        platform::Trace(
            "windows: the desktop's connection ended; windows are no longer "
            "followed\n");
    }
}

void WindowWatch::OnChange() {
    // The source may report before the follower is made.
    if (follower_) {
        follower_->OnWindowChange();
    }
}
