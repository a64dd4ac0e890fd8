/*
 * Keeps a control's subscriptions as an ordered list of kind, key and handler entries, plus a list
 * mapping event names to kinds. Subscribe refuses an empty handler or a kind and key pair already
 * present. Fire walks the entries in subscription order until one handles the event.
 */
#include "ui/kit/EventSet.h"

#include <algorithm>

namespace kit {

bool EventSet::Subscribe(EventKind kind, HandlerKey key, EventHandler handler) {
    const bool present = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.kind == kind && entry.key == key;
    });
    if (present || !handler) {
        return false;
    }
    entries_.push_back({kind, std::move(key), std::move(handler)});
    return true;
}

bool EventSet::Unsubscribe(EventKind kind, const HandlerKey& key) {
    return std::erase_if(entries_, [&](const Entry& entry) {
               return entry.kind == kind && entry.key == key;
           }) != 0;
}

std::size_t EventSet::Count(EventKind kind) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [kind](const Entry& entry) { return entry.kind == kind; }));
}

// Fire holds its own reference to this flag, so it can still read it after the set is destroyed.
EventSet::~EventSet() {
    *alive_ = false;
}

// Fire works on a copy, so subscribing or unsubscribing inside a handler only affects later
// events. A cleared alive flag stops the loop and reports the event as handled.
bool EventSet::Fire(Event& event) const {
    // A handler may subscribe or unsubscribe while the event runs, or destroy the control.
    const auto entries = entries_;
    const std::shared_ptr<bool> alive = alive_;
    for (const auto& entry : entries) {
        if (entry.kind == event.kind && entry.handler(event)) {
            return true;
        }
        if (!*alive) {
            return true;
        }
    }
    return false;
}

void EventSet::AddEventName(EventKind kind, std::wstring name) {
    names_.emplace_back(std::move(name), kind);
}

// The first name added wins when the same name is given twice.
std::optional<EventKind> EventSet::KindNamed(std::wstring_view name) const {
    for (const auto& [known, kind] : names_) {
        if (known == name) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace kit
