#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>

namespace drivercore {

// One key event for one client. `own` marks a key withheld from the system for this client:
// only it sees the key, so losing it loses the keystroke. The others already reached the system
// and the client merely watches them.
struct QueuedKey {
    uint32_t code = 0;
    bool pressed = false;
    bool own = false;
};

// The key events waiting for one client. It is bounded, and what it gives up never leaves the
// client believing a key is down that the keyboard let go of: when it is full, the oldest key
// stroke whose press and release are both still waiting goes whole (a watched one before an
// own one). A full queue without such a stroke holds only presses of keys still down and their
// lone releases, which no amount of dropping makes consistent: Push refuses, and the client
// must be let go.
class KeyEventQueue {
public:
    static constexpr std::size_t kCapacity = 256;

    // False when the event could not be kept without losing a release (see above).
    bool Push(const QueuedKey& key);
    std::optional<QueuedKey> Pop();  // the oldest event, now the client's
    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    // The client stopped monitoring: the watched keys that wait would be stale when it
    // resumes. Its own keys stay, since nobody else got them.
    void DropWatched();

private:
    struct Stroke {
        std::size_t first;
        std::size_t last;
    };
    std::optional<Stroke> OldestFinishedStroke(bool own) const;
    void Erase(const Stroke& stroke);

    std::deque<QueuedKey> events_;
    std::set<uint32_t> given_;  // keys down as far as the client was told
};

}  // namespace drivercore
