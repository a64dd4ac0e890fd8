/*
 * Opens the first active-window source the session offers and feeds its changes to a
 * WindowFollower, which switches profiles through the ProfilePart. The wlroots and X11 sources are
 * heard on their descriptor through a QSocketNotifier. The KWin and GNOME sources get the session
 * bus and a callback instead. Both paths end in OnChange(). After it registers the follower with
 * the profile part, the constructor applies the current window once.
 */
#include "app/WindowWatch.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cstdlib>

#include "app/GnomeActiveWindow.h"
#include "app/KWinActiveWindow.h"
#include "platform/Trace.h"
#include "platform/linux/WlrActiveWindow.h"
#include "platform/linux/X11ActiveWindow.h"
#include "profiles/WindowFollower.h"
#include "ui/main/ProfilePart.h"

namespace {

// An unset variable reads as empty, which the source order treats as absent.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The wlroots compositor by the name the session gives it (its first desktop name), else by
// the one whose control socket it has; the menu shows it.
std::wstring WlrootsDesktopName() {
    // Example: "sway:wlroots" gives "sway"; unset, with SWAYSOCK set, it also gives "sway".
    std::string name = Variable("XDG_CURRENT_DESKTOP");
    name = name.substr(0, name.find(':'));
    if (name.empty()) {
        name = Variable("SWAYSOCK").empty() ? "wlroots" : "sway";
    }
    return QString::fromStdString(name).toStdWString();
}

}  // namespace

// Without a profile store, nothing is opened and no follower is registered with the menu.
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
    // The switch callback holds the ProfilePart by reference, so the part must outlive the
    // follower this watch owns.
    follower_ = std::make_unique<WindowFollower>(
        *profiles.Store(), *source_, [&profiles](const std::wstring& profile) {
            return profiles.Switch(profile, ProfileStore::Reason::kByWindow);
        });
    profiles.UseWindowFollower(follower_.get(), desktop, OffExtension());
    platform::Trace("windows: following windows on %s\n",
                    QString::fromStdWString(desktop).toUtf8().constData());
    // Checked once here; later, the menu asks through OffExtension().
    if (gnome_ && !gnome_->ExtensionOn()) {
        platform::Trace(
            "windows: GNOME's extension is off; windows are followed once it is enabled "
            "(gnome-extensions enable %s, or the Extensions app)\n",
            GnomeActiveWindow::kExtensionUuid);
    }
    // Applies the window active now instead of waiting for the first reported change.
    follower_->FollowCurrent();
}

// Members go in reverse order, so the notifier is destroyed before the source whose descriptor it
// watches.
WindowWatch::~WindowWatch() = default;

// Returns the first source in WindowSourceOrder's order that opens; the sources after it are not
// tried.
std::unique_ptr<platform::IActiveWindow> WindowWatch::OpenSource(std::wstring& desktop) {
    const WindowSession session = {Variable("WAYLAND_DISPLAY"), Variable("XDG_CURRENT_DESKTOP"),
                                   QGuiApplication::platformName().toStdString()};
    for (const WindowSource source : WindowSourceOrder(session)) {
        if (auto opened = Open(source, desktop)) {
            return opened;
        }
    }
    return nullptr;
}

std::unique_ptr<platform::IActiveWindow> WindowWatch::Open(WindowSource source,
                                                           std::wstring& desktop) {
    // desktop is written only when a source opens.
    switch (source) {
        case WindowSource::kWlroots:
            if (auto wlroots = platform::WlrActiveWindow::Create()) {
                desktop = WlrootsDesktopName();
                // wlroots and X11 are heard through their descriptor; KWin and GNOME report
                // through the callback passed to Create.
                Watch(*wlroots);
                return wlroots;
            }
            return nullptr;
        case WindowSource::kKWin:
            if (auto kwin = KWinActiveWindow::Create(
                    QDBusConnection::sessionBus(),
                    QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                    [this] { OnChange(); })) {
                desktop = L"KDE Plasma";
                return kwin;
            }
            return nullptr;
        case WindowSource::kGnome:
            if (auto gnome = GnomeActiveWindow::Create(QDBusConnection::sessionBus(),
                                                       [this] { OnChange(); })) {
                desktop = L"GNOME";
                // A plain pointer; source_ owns the object, so gnome_ stays valid for the life of
                // the watch.
                gnome_ = gnome.get();
                return gnome;
            }
            return nullptr;
        case WindowSource::kX11:
            if (auto x11 = platform::X11ActiveWindow::Create()) {
                desktop = L"X11";
                Watch(*x11);
                return x11;
            }
            return nullptr;
    }
    return nullptr;
}

// Empty off GNOME; the lambda copies the pointer, not this, and still depends on the object
// source_ owns.
std::function<std::wstring()> WindowWatch::OffExtension() {
    if (!gnome_) {
        return {};
    }
    return [gnome = gnome_] {
        return gnome->ExtensionOn()
                   ? std::wstring()
                   : QString::fromLatin1(GnomeActiveWindow::kExtensionUuid).toStdWString();
    };
}

void WindowWatch::Watch(platform::IConnectedActiveWindow& source) {
    connected_ = &source;
    // Fires when the source's descriptor becomes readable; notifier_ alone owns the notifier.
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
