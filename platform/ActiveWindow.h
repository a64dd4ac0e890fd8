#pragma once

#include <optional>
#include <string>

namespace platform {

// A top-level window's class as X11's WM_CLASS names it: the instance (often the program's
// file name) and the class proper. Both empty for no window.
struct WindowClass {
    std::string instance;
    std::string name;

    bool operator==(const WindowClass&) const = default;
};

// Tells which window the user works in, as the desktop changes it.
class IActiveWindow {
public:
    virtual ~IActiveWindow() = default;
    // The class of the window active now.
    virtual WindowClass Current() = 0;
    // The class of the window that became active since the last call, or nothing when the
    // active window stayed; never blocks.
    virtual std::optional<WindowClass> TakeChange() = 0;
};

}  // namespace platform
