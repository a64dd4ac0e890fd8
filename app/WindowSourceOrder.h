#pragma once

#include <string>
#include <vector>

// The desktops' sources of the active window.
enum class WindowSource { kWlroots, kKWin, kGnome, kX11 };

// What of the session decides where the active window is heard from.
struct WindowSession {
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string currentDesktop;  // XDG_CURRENT_DESKTOP, names separated by ':'
    std::string qtPlatform;      // the platform Qt draws on ("xcb", "wayland", ...)
};

// The sources to try in turn, the first that answers is used. On a Wayland session the
// compositor's own: XWayland windows are its toplevels too, while X11's _NET_ACTIVE_WINDOW
// there sees only the X11 windows, so DISPLAY and Qt drawing through XWayland do not count;
// the desktop the session names is tried first. X11 only when Qt draws on an X server without
// Wayland; none elsewhere (offscreen).
std::vector<WindowSource> WindowSourceOrder(const WindowSession& session);
