#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/ActiveWindow.h"
#include "platform/ToplevelList.h"

struct wl_array;
struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace platform {

// The active window of a wlroots compositor (sway, Hyprland, labwc, river, wayfire): the
// toplevel its task bar protocol (zwlr_foreign_toplevel_manager_v1) calls activated, named by
// its app_id. XWayland windows are toplevels there too. A Wayland connection of its own, so
// the toolkit's is left alone; the compositor sends each change, so nothing runs while the
// user stays in one window.
class WlrActiveWindow final : public IConnectedActiveWindow {
public:
    // nullptr (traced) when no compositor answers on $WAYLAND_DISPLAY or it lists no windows.
    static std::unique_ptr<WlrActiveWindow> Create();
    ~WlrActiveWindow() override;
    WlrActiveWindow(const WlrActiveWindow&) = delete;
    WlrActiveWindow& operator=(const WlrActiveWindow&) = delete;

    int fd() const override;
    // False too once the compositor ended the list.
    bool Connected() const override { return connected_; }
    WindowClass Current() override;
    std::optional<WindowClass> TakeChange() override;
    std::vector<WindowClass> OpenWindows() override;

private:
    explicit WlrActiveWindow(wl_display* display) : display_(display) {}
    // Reads and handles what the compositor sent, without waiting.
    void Dispatch();
    void Lose(const char* why);

    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version);
    static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                           zwlr_foreign_toplevel_handle_v1* toplevel);
    static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager);
    static void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1* toplevel, const char* appId);
    static void OnState(void* data, zwlr_foreign_toplevel_handle_v1* toplevel, wl_array* states);
    static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1* toplevel);
    static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* toplevel);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::set<zwlr_foreign_toplevel_handle_v1*> handles_;
    ToplevelList list_;
    bool connected_ = true;
    // The window last reported and its application id then, to tell a change.
    std::optional<ToplevelList::Id> reported_;
    std::string reportedAppId_;
};

}  // namespace platform
