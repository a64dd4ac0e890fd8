#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <vector>

#include "platform/ActiveWindow.h"

namespace platform {

// The active window of an X11 desktop: the window manager's _NET_ACTIVE_WINDOW on the root
// window, heard through property changes on a connection of its own, so nothing runs while
// the user stays in one window.
class X11ActiveWindow final : public IConnectedActiveWindow {
public:
    // nullptr (traced) when no X server answers on $DISPLAY.
    static std::unique_ptr<X11ActiveWindow> Create();
    ~X11ActiveWindow() override;
    X11ActiveWindow(const X11ActiveWindow&) = delete;
    X11ActiveWindow& operator=(const X11ActiveWindow&) = delete;

    int fd() const override;
    bool Connected() const override;
    WindowClass Current() override;
    std::optional<WindowClass> TakeChange() override;
    // The windows the window manager lists (_NET_CLIENT_LIST).
    std::vector<WindowClass> OpenWindows() override;

private:
    X11ActiveWindow(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeAtom,
                    xcb_atom_t clientListAtom)
        : connection_(connection),
          root_(root),
          activeAtom_(activeAtom),
          clientListAtom_(clientListAtom) {}
    // Consumes the events waiting; true when one said the active window changed. `queuedOnly`
    // reads no more from the socket, for the events that came in with a reply.
    bool TakeEvents(bool queuedOnly);
    xcb_window_t ActiveWindowId();
    WindowClass ClassOf(xcb_window_t window);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t activeAtom_;
    xcb_atom_t clientListAtom_;
};

}  // namespace platform
