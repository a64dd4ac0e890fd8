#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <typeindex>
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

// The per-control subscriptions, in subscription order.
class EventSet {
public:
    // False when the same key is subscribed to the same kind already.
    bool Subscribe(EventKind kind, HandlerKey key, EventHandler handler);
    bool Unsubscribe(EventKind kind, const HandlerKey& key);
    std::size_t Count(EventKind kind) const;
    // Calls the subscribers of the event's kind until one handles it.
    bool Fire(Event& event) const;

private:
    struct Entry {
        EventKind kind;
        HandlerKey key;
        EventHandler handler;
    };
    std::vector<Entry> entries_;
};

}  // namespace kit
