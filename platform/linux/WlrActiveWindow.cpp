/*
 * Follows the activated toplevel of a compositor through zwlr_foreign_toplevel_manager_v1, on a
 * Wayland connection of its own. Create connects, binds the manager from the registry and makes
 * two round trips, so the list already holds the windows open now. After that the owner waits on
 * fd() and calls TakeChange or OpenWindows, both of which run Dispatch first. Dispatch hands the
 * queued events to the static callbacks, which find the object through the data pointer and feed
 * ToplevelList. After Lose, Dispatch does nothing.
 */
#include "platform/linux/WlrActiveWindow.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstring>

#include "platform/Trace.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace platform {
namespace {

// The highest version whose events the listener below handles.
constexpr uint32_t kManagerVersion = 3;

// The handle's address is the window's id in ToplevelList, and every callback for that window gets
// the same address.
ToplevelList::Id IdOf(zwlr_foreign_toplevel_handle_v1* toplevel) {
    return reinterpret_cast<ToplevelList::Id>(toplevel);
}

WlrActiveWindow& Self(void* data) {
    return *static_cast<WlrActiveWindow*>(data);
}

// Fills any listener slot whose event is not needed; it accepts any argument list after the data
// pointer.
template <typename... Args>
void Ignore(void*, Args...) {}

}  // namespace

std::unique_ptr<WlrActiveWindow> WlrActiveWindow::Create() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        Trace("windows: no Wayland compositor answers on $WAYLAND_DISPLAY (%s)\n",
              std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<WlrActiveWindow> self(new WlrActiveWindow(display));
    // The second slot is global_remove, which is ignored.
    static const wl_registry_listener registryListener = {&WlrActiveWindow::OnGlobal,
                                                          &Ignore<wl_registry*, uint32_t>};
    self->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(self->registry_, &registryListener, self.get());
    // The first round trip brings the globals, the second the windows open now.
    if (wl_display_roundtrip(display) < 0 || !self->manager_ || wl_display_roundtrip(display) < 0) {
        Trace(
            "windows: the Wayland compositor lists no toplevel windows "
            "(zwlr_foreign_toplevel_manager_v1)\n");
        // Returning here destroys self, and its destructor releases the registry, any bound
        // manager and handles, and the display.
        return nullptr;
    }
    // The state Create found counts as already reported, so the first TakeChange returns only a
    // later change.
    self->reported_ = self->list_.Active();
    self->reportedAppId_ = self->list_.ActiveAppId();
    return self;
}

WlrActiveWindow::~WlrActiveWindow() {
    for (zwlr_foreign_toplevel_handle_v1* handle : handles_) {
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    if (manager_) {
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    }
    if (registry_) {
        wl_registry_destroy(registry_);
    }
    wl_display_disconnect(display_);
}

int WlrActiveWindow::fd() const {
    return wl_display_get_fd(display_);
}

WindowClass WlrActiveWindow::Current() {
    return ApplicationWindow(list_.ActiveAppId());
}

std::optional<WindowClass> WlrActiveWindow::TakeChange() {
    Dispatch();
    const std::optional<ToplevelList::Id> active = list_.Active();
    std::string appId = list_.ActiveAppId();
    // Both the window and its app_id must match. Switching between two windows of one application
    // still reports, with the same class, and so does a window that changes its app_id.
    if (active == reported_ && appId == reportedAppId_) {
        return std::nullopt;
    }
    reported_ = active;
    reportedAppId_ = appId;
    return ApplicationWindow(std::move(appId));
}

std::vector<WindowClass> WlrActiveWindow::OpenWindows() {
    Dispatch();
    std::vector<WindowClass> windows;
    for (std::string& appId : list_.AppIds()) {
        windows.push_back(ApplicationWindow(std::move(appId)));
    }
    return windows;
}

void WlrActiveWindow::Dispatch() {
    if (!connected_) {
        return;
    }
    // Only this thread reads this connection; the socket said it is readable, or the events
    // already read wait in the queue.
    if (wl_display_prepare_read(display_) == 0 && wl_display_read_events(display_) < 0) {
        Lose(std::strerror(errno));
        return;
    }
    if (wl_display_dispatch_pending(display_) < 0) {
        Lose(std::strerror(wl_display_get_error(display_)));
        return;
    }
    // The handles of closed windows are given back.
    wl_display_flush(display_);
}

void WlrActiveWindow::Lose(const char* why) {
    // Once this is false, Dispatch returns at once and Connected reports false.
    connected_ = false;
    Trace("windows: the Wayland compositor's window list ended: %s\n", why);
}

void WlrActiveWindow::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                               const char* interface, uint32_t version) {
    WlrActiveWindow& self = Self(data);
    // Only the first manager global is bound; any later one is ignored.
    if (self.manager_ ||
        std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0) {
        return;
    }
    self.manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                         std::min(version, kManagerVersion)));
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {
        &WlrActiveWindow::OnToplevel, &WlrActiveWindow::OnFinished};
    zwlr_foreign_toplevel_manager_v1_add_listener(self.manager_, &listener, data);
}

void WlrActiveWindow::OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                 zwlr_foreign_toplevel_handle_v1* toplevel) {
    WlrActiveWindow& self = Self(data);
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        .title = &Ignore<zwlr_foreign_toplevel_handle_v1*, const char*>,
        .app_id = &WlrActiveWindow::OnAppId,
        .output_enter = &Ignore<zwlr_foreign_toplevel_handle_v1*, wl_output*>,
        .output_leave = &Ignore<zwlr_foreign_toplevel_handle_v1*, wl_output*>,
        .state = &WlrActiveWindow::OnState,
        .done = &WlrActiveWindow::OnDone,
        .closed = &WlrActiveWindow::OnClosed,
        .parent = &Ignore<zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*>,
    };
    // The handle stays in handles_ until OnClosed, so the destructor destroys each handle still
    // open.
    self.handles_.insert(toplevel);
    self.list_.Opened(IdOf(toplevel));
    zwlr_foreign_toplevel_handle_v1_add_listener(toplevel, &listener, data);
}

void WlrActiveWindow::OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    WlrActiveWindow& self = Self(data);
    // The manager is destroyed and set to null here, so the destructor does not destroy it a
    // second time.
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    self.manager_ = nullptr;
    self.Lose("finished by the compositor");
}

void WlrActiveWindow::OnAppId(void* data, zwlr_foreign_toplevel_handle_v1* toplevel,
                              const char* appId) {
    Self(data).list_.AppIdChanged(IdOf(toplevel), appId);
}

void WlrActiveWindow::OnState(void* data, zwlr_foreign_toplevel_handle_v1* toplevel,
                              wl_array* states) {
    bool activated = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    // states is an array of 32-bit values; the window counts as activated when any one of them is
    // the activated state.
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
        activated = activated || state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    }
    Self(data).list_.ActivatedChanged(IdOf(toplevel), activated);
}

void WlrActiveWindow::OnDone(void* data, zwlr_foreign_toplevel_handle_v1* toplevel) {
    Self(data).list_.Done(IdOf(toplevel));
}

void WlrActiveWindow::OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* toplevel) {
    WlrActiveWindow& self = Self(data);
    // The list forgets the window first. The handle then leaves handles_ before it is destroyed,
    // so the destructor never destroys it again; the destroy request goes out at the flush in
    // Dispatch.
    self.list_.Closed(IdOf(toplevel));
    self.handles_.erase(toplevel);
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
}

}  // namespace platform
