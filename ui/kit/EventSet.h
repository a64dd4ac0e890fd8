#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "ui/kit/Event.h"

namespace kit {

// Identifies a handler so that subscribing it twice adds nothing: the object and which of its
// member functions (or any tag the caller picks for a free function).
struct HandlerKey {
    const void* owner = nullptr;
    std::string method;

    bool operator==(const HandlerKey&) const = default;

    template <typename T, typename Method>
    static HandlerKey Of(const T* owner, Method method) {
        std::string bytes(sizeof(Method), '\0');
        std::memcpy(bytes.data(), &method, sizeof(Method));
        return {owner, std::string(typeid(T).name()) + ':' + bytes};
    }
};

// A handler answers true when it handled the event; the event then goes no further.
using EventHandler = std::function<bool(Event&)>;

// The per-control subscriptions, in subscription order, and the names of the events a control
// adds to the kit's own (subscribers may name an event instead of giving its id).
class EventSet {
public:
    EventSet() = default;
    ~EventSet();
    EventSet(const EventSet&) = delete;
    EventSet& operator=(const EventSet&) = delete;

    // False when the same key is subscribed to the same kind already.
    bool Subscribe(EventKind kind, HandlerKey key, EventHandler handler);
    bool Unsubscribe(EventKind kind, const HandlerKey& key);
    std::size_t Count(EventKind kind) const;
    // Calls the subscribers of the event's kind until one handles it. A handler that destroys
    // the set (its control) ends the event there: it counts as handled, and no later handler
    // sees the dead sender.
    bool Fire(Event& event) const;

    void AddEventName(EventKind kind, std::wstring name);
    std::optional<EventKind> KindNamed(std::wstring_view name) const;

private:
    struct Entry {
        EventKind kind;
        HandlerKey key;
        EventHandler handler;
    };
    std::vector<Entry> entries_;
    std::vector<std::pair<std::wstring, EventKind>> names_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kit
