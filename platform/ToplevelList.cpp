/*
 * Keeps each open window's state keyed by its handle and holds every app-id and activation change
 * until Done() applies it. Two counters stamp openings and activations: Active() picks the highest
 * activation stamp and AppIds() sorts by opening stamp.
 */
#include "platform/ToplevelList.h"

#include <algorithm>

namespace platform {

void ToplevelList::Opened(Id toplevel) {
    // A handle opened again gets a fresh state and a new opening stamp. Stamps start at 1.
    toplevels_[toplevel] = Toplevel{.opened = ++openings_};
}

void ToplevelList::AppIdChanged(Id toplevel, std::string appId) {
    const auto found = toplevels_.find(toplevel);
    // Changes for a handle that is not open are dropped, as are a Done() or Closed() for one.
    if (found != toplevels_.end()) {
        found->second.pendingAppId = std::move(appId);
    }
}

void ToplevelList::ActivatedChanged(Id toplevel, bool activated) {
    const auto found = toplevels_.find(toplevel);
    if (found != toplevels_.end()) {
        found->second.pendingActivated = activated;
    }
}

void ToplevelList::Done(Id toplevel) {
    const auto found = toplevels_.find(toplevel);
    if (found == toplevels_.end()) {
        return;
    }
    Toplevel& window = found->second;
    if (window.pendingAppId) {
        window.appId = std::move(*window.pendingAppId);
        window.pendingAppId.reset();
    }
    if (window.pendingActivated) {
        // A window that says again that it is activated keeps its place in the order.
        if (!*window.pendingActivated) {
            // Deactivation clears the stamp. Example: A is activated (1), B is activated (2), then
            // B is deactivated (0), so Active() answers A again.
            window.activatedAt = 0;
        } else if (window.activatedAt == 0) {
            window.activatedAt = ++activations_;
        }
        window.pendingActivated.reset();
    }
}

void ToplevelList::Closed(Id toplevel) {
    toplevels_.erase(toplevel);
}

std::optional<ToplevelList::Id> ToplevelList::Active() const {
    std::optional<Id> active;
    uint64_t latest = 0;
    for (const auto& [id, window] : toplevels_) {
        // The strict comparison against a start of 0 skips every inactive window. Stamps are
        // unique, so no two windows tie.
        if (window.activatedAt > latest) {
            latest = window.activatedAt;
            active = id;
        }
    }
    return active;
}

std::string ToplevelList::ActiveAppId() const {
    const std::optional<Id> active = Active();
    // at() finds the handle, since Active() answers only a key of the map.
    return active ? toplevels_.at(*active).appId : std::string();
}

std::vector<std::string> ToplevelList::AppIds() const {
    std::vector<const Toplevel*> byOpening;
    for (const auto& entry : toplevels_) {
        byOpening.push_back(&entry.second);
    }
    std::sort(byOpening.begin(), byOpening.end(),
              [](const Toplevel* a, const Toplevel* b) { return a->opened < b->opened; });
    std::vector<std::string> appIds;
    for (const Toplevel* window : byOpening) {
        // Empty ids are left out. A repeated id keeps the place of its earliest-opened window.
        if (!window->appId.empty() &&
            std::find(appIds.begin(), appIds.end(), window->appId) == appIds.end()) {
            appIds.push_back(window->appId);
        }
    }
    return appIds;
}

}  // namespace platform
