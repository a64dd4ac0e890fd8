#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/WindowSourceOrder.h"

class GnomeActiveWindow;
class ProfilePart;
class QSocketNotifier;
class WindowFollower;
namespace platform {
class IActiveWindow;
class IConnectedActiveWindow;
}  // namespace platform

// Switching by application: the profile follows the active window, heard from the desktop the
// session runs. On Wayland (XWayland windows are the compositor's toplevels too, so X11's
// _NET_ACTIVE_WINDOW would see only some windows there): a wlroots compositor's window list,
// KWin through a script of ours, or GNOME Shell through an extension of ours. On X11: the window
// manager's _NET_ACTIVE_WINDOW. Where no source answers, nothing follows and the profile menu says
// so.
class WindowWatch {
public:
    explicit WindowWatch(ProfilePart& profiles);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

private:
    // The source this session offers and the name of its desktop for the menu; nullptr when
    // none answers.
    std::unique_ptr<platform::IActiveWindow> OpenSource(std::wstring& desktop);
    std::unique_ptr<platform::IActiveWindow> Open(WindowSource source, std::wstring& desktop);
    // For the menu: the id of GNOME's extension while it is off; nothing off other desktops.
    std::function<std::wstring()> OffExtension();
    // Hears a source on its connection's descriptor.
    void Watch(platform::IConnectedActiveWindow& source);
    void OnReadable();
    void OnChange();

    std::unique_ptr<platform::IActiveWindow> source_;
    platform::IConnectedActiveWindow* connected_ = nullptr;
    // The GNOME source, asked whether its extension is on when the menu shows.
    GnomeActiveWindow* gnome_ = nullptr;
    std::unique_ptr<WindowFollower> follower_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
