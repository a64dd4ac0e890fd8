/*
 * Follows the active window of an X11 session through the _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST
 * root properties, on an xcb connection of its own. Create picks the screen the display names,
 * interns both atoms and asks for property-change events on that screen's root. The owner then
 * waits on fd() and calls TakeChange, which drains events. When _NET_ACTIVE_WINDOW has changed, it
 * reads the active window id and that window's WM_CLASS. OpenWindows reads the client list and
 * gives each distinct class once. Every reply and event is freed through ReplyPtr.
 */
#include "platform/linux/X11ActiveWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Trace.h"

namespace platform {
namespace {

constexpr char kActiveWindowAtom[] = "_NET_ACTIVE_WINDOW";
constexpr char kClientListAtom[] = "_NET_CLIENT_LIST";
// More windows than anyone keeps open; the list is cut there.
constexpr uint32_t kMostClients = 1024;

// The reply of a request, freed with it.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb replies and events are released with free(); a null reply gives an empty pointer.
template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

ReplyPtr<xcb_get_property_reply_t> GetProperty(xcb_connection_t* connection, xcb_window_t window,
                                               xcb_atom_t property, xcb_atom_t type,
                                               uint32_t longs) {
    // Asks from offset 0 for at most `longs` 32-bit units and leaves the property in place; a
    // failed request gives no reply, so the caller gets an empty pointer.
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, longs);
    return Owned(xcb_get_property_reply(connection, cookie, nullptr));
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    // only_if_exists is 0, so the server creates the atom if needed; XCB_ATOM_NONE comes back only
    // when no reply arrives.
    const auto atom = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
    return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

std::unique_ptr<X11ActiveWindow> X11ActiveWindow::Create() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even on failure, so that object is still
    // disconnected.
    if (xcb_connection_has_error(connection)) {
        Trace("windows: no X server on the display; no switching by window\n");
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen the display names; a number past the last screen leaves rem at 0, which
    // fails below.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_atom_t activeAtom = InternAtom(connection, kActiveWindowAtom);
    const xcb_atom_t clientListAtom = InternAtom(connection, kClientListAtom);
    if (screens.rem == 0 || activeAtom == XCB_ATOM_NONE || clientListAtom == XCB_ATOM_NONE) {
        Trace("windows: the X server gave no screen or atom; no switching by window\n");
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_window_t root = screens.data->root;
    // Only this connection's own mask on the root: the toolkit's connection keeps its own.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    return std::unique_ptr<X11ActiveWindow>(
        new X11ActiveWindow(connection, root, activeAtom, clientListAtom));
}

X11ActiveWindow::~X11ActiveWindow() {
    xcb_disconnect(connection_);
}

int X11ActiveWindow::fd() const {
    return xcb_get_file_descriptor(connection_);
}

bool X11ActiveWindow::Connected() const {
    return xcb_connection_has_error(connection_) == 0;
}

WindowClass X11ActiveWindow::Current() {
    return ClassOf(ActiveWindowId());
}

std::optional<WindowClass> X11ActiveWindow::TakeChange() {
    if (!TakeEvents(false)) {
        return std::nullopt;
    }
    // Any notify for _NET_ACTIVE_WINDOW gives a result, even when the class read is the same as
    // before.
    WindowClass current = Current();
    // A change heard while the replies came in is in the queue, and the socket no longer
    // wakes anyone for it.
    while (TakeEvents(true)) {
        current = Current();
    }
    return current;
}

std::vector<WindowClass> X11ActiveWindow::OpenWindows() {
    std::vector<WindowClass> windows;
    const auto reply =
        GetProperty(connection_, root_, clientListAtom_, XCB_ATOM_WINDOW, kMostClients);
    // Anything other than a list of 32-bit window ids gives an empty list.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) {
        return windows;
    }
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 12 bytes make 3 window ids.
    const int count = xcb_get_property_value_length(reply.get()) / sizeof(xcb_window_t);
    for (int i = 0; i < count; ++i) {
        WindowClass window = ClassOf(ids[i]);
        // Windows with no class are skipped and a class seen before is not added again, so three
        // windows of one terminal give one entry.
        if (!window.instance.empty() || !window.name.empty()) {
            if (std::find(windows.begin(), windows.end(), window) == windows.end()) {
                windows.push_back(std::move(window));
            }
        }
    }
    return windows;
}

bool X11ActiveWindow::TakeEvents(bool queuedOnly) {
    bool changed = false;
    // With queuedOnly, only events already read from the socket are taken; otherwise the socket is
    // read too, without blocking.
    while (xcb_generic_event_t* event = queuedOnly ? xcb_poll_for_queued_event(connection_)
                                                   : xcb_poll_for_event(connection_)) {
        const auto owned = Owned(event);
        // The top bit marks an event sent by a client; masking it treats such events like the
        // server's own.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // The loop goes on after a match, so every waiting event is taken and freed.
            changed = changed || (notify->window == root_ && notify->atom == activeAtom_);
        }
    }
    return changed;
}

xcb_window_t X11ActiveWindow::ActiveWindowId() {
    const auto reply = GetProperty(connection_, root_, activeAtom_, XCB_ATOM_WINDOW, 1);
    // A value shorter than 4 bytes holds no window id.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4) {
        return XCB_WINDOW_NONE;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

WindowClass X11ActiveWindow::ClassOf(xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) {
        return {};
    }
    // Two NUL-terminated strings; a window that has gone answers an error, hence no reply.
    const auto reply = GetProperty(connection_, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
    if (!reply || reply->format != 8) {
        return {};
    }
    const char* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const std::string value(text, xcb_get_property_value_length(reply.get()));
    const size_t end = value.find('\0');
    WindowClass result;
    // The instance runs to the first NUL and the name from there to the second. "xterm\0XTerm\0"
    // gives "xterm" and "XTerm"; with no second NUL the name takes the rest, and with no NUL at
    // all the name stays empty.
    result.instance = value.substr(0, end);
    if (end != std::string::npos) {
        const std::string rest = value.substr(end + 1);
        result.name = rest.substr(0, rest.find('\0'));
    }
    return result;
}

}  // namespace platform
