#include "driver/core/KeyEventQueue.h"

#include <algorithm>
#include <map>

namespace drivercore {

bool KeyEventQueue::Push(const QueuedKey& key) {
    if (events_.size() >= kCapacity) {
        std::optional<Stroke> stroke = OldestFinishedStroke(false);
        if (!stroke) {
            stroke = OldestFinishedStroke(true);
        }
        if (!stroke) {
            return false;
        }
        Erase(*stroke);
    }
    events_.push_back(key);
    return true;
}

std::optional<QueuedKey> KeyEventQueue::Pop() {
    if (events_.empty()) {
        return std::nullopt;
    }
    const QueuedKey key = events_.front();
    events_.pop_front();
    if (key.pressed) {
        given_.insert(key.code);
    } else {
        given_.erase(key.code);
    }
    return key;
}

void KeyEventQueue::DropWatched() {
    std::erase_if(events_, [](const QueuedKey& key) { return !key.own; });
}

// A stroke starts at a press of a key the client holds up at that point and ends at the key's
// next release; a key the client was already told is down starts nothing (its release must
// reach the client).
std::optional<KeyEventQueue::Stroke> KeyEventQueue::OldestFinishedStroke(bool own) const {
    constexpr std::size_t kBegunBefore = static_cast<std::size_t>(-1);
    std::map<uint32_t, std::size_t> open;  // key -> index of its stroke's press
    for (const uint32_t code : given_) {
        open[code] = kBegunBefore;
    }
    std::optional<Stroke> oldest;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const QueuedKey& key = events_[i];
        const auto it = open.find(key.code);
        if (key.pressed) {
            if (it == open.end()) {
                open[key.code] = i;
            }
            continue;
        }
        if (it == open.end()) {
            continue;  // a release of a key the client never saw go down
        }
        const std::size_t first = it->second;
        open.erase(it);
        if (first != kBegunBefore && events_[first].own == own &&
            (!oldest || first < oldest->first)) {
            oldest = Stroke{first, i};
        }
    }
    return oldest;
}

void KeyEventQueue::Erase(const Stroke& stroke) {
    const uint32_t code = events_[stroke.first].code;
    const auto begin = events_.begin() + static_cast<std::ptrdiff_t>(stroke.first);
    const auto end = events_.begin() + static_cast<std::ptrdiff_t>(stroke.last) + 1;
    events_.erase(
        std::remove_if(begin, end, [code](const QueuedKey& key) { return key.code == code; }), end);
}

}  // namespace drivercore
