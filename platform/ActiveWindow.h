#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What names a top-level window's application, as the desktop tells it: X11's WM_CLASS (the
// instance, often the program's file name, and the class proper) and, on Wayland, the
// application id (a Wayland app_id, or the name of the application's desktop file). All empty
// for no window.
struct WindowClass {
    std::string instance;
    std::string name;
    std::string appId = {};  // so that X11 code may name the first two only

    bool operator==(const WindowClass&) const = default;
};

// A window that the desktop names by its application id only, as a Wayland compositor does.
inline WindowClass ApplicationWindow(std::string appId) {
    WindowClass window;
    window.appId = std::move(appId);
    return window;
}

// Tells which window the user works in, as the desktop changes it.
class IActiveWindow {
public:
    virtual ~IActiveWindow() = default;
    // The class of the window active now.
    virtual WindowClass Current() = 0;
    // The class of the window that became active since the last call, or nothing when the
    // active window stayed; never blocks.
    virtual std::optional<WindowClass> TakeChange() = 0;
    // The classes of the windows open now, each once, for the user to choose from.
    virtual std::vector<WindowClass> OpenWindows() = 0;
};

// An active window heard on a connection of its own to the desktop (X11, a Wayland compositor).
class IConnectedActiveWindow : public IActiveWindow {
public:
    // Readable when the desktop sent something; TakeChange() then.
    virtual int fd() const = 0;
    // False once the desktop has gone (traced): nothing changes after that.
    virtual bool Connected() const = 0;
};

}  // namespace platform
