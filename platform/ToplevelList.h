#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The open toplevel windows of a Wayland desktop as a compositor lists them to a task bar:
// each change of a window's application id or activation is held until the compositor says
// the window's batch of changes is done, so a window is never seen half updated. Knows no
// Wayland itself, so that the rules can be tested without a compositor.
class ToplevelList {
public:
    // The compositor's handle of a toplevel, unique while it is open.
    using Id = std::uintptr_t;

    void Opened(Id toplevel);
    void AppIdChanged(Id toplevel, std::string appId);
    void ActivatedChanged(Id toplevel, bool activated);
    // The changes sent for `toplevel` since its last batch take effect.
    void Done(Id toplevel);
    void Closed(Id toplevel);

    // The window activated last that still is, or nothing (no window has the focus).
    std::optional<Id> Active() const;
    // Its application id; empty for none.
    std::string ActiveAppId() const;
    // The application ids of the open windows, each once, in the order they opened.
    std::vector<std::string> AppIds() const;

private:
    struct Toplevel {
        uint64_t opened = 0;
        std::string appId;
        // When it was activated, counted in activations; 0 while it is not.
        uint64_t activatedAt = 0;
        std::optional<std::string> pendingAppId;
        std::optional<bool> pendingActivated;
    };

    std::map<Id, Toplevel> toplevels_;
    uint64_t openings_ = 0;
    uint64_t activations_ = 0;
};

}  // namespace platform
