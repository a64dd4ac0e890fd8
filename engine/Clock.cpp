/*
 * Implements the process steady clock and IClock's default deadline wait. SteadyClockImpl shifts
 * the steady clock one millisecond on, so NowMs is never 0, and its WaitUntil removes that offset
 * again before waiting on the event.
 */
#include "engine/Clock.h"

#include <algorithm>
#include <chrono>

#include "engine/ManualResetEvent.h"

namespace {

class SteadyClockImpl final : public IClock {
public:
    uint64_t NowMs() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // The +1 ms makes 0 unreachable even at the clock's epoch.
        return static_cast<uint64_t>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
               1;
    }
    bool WaitFor(ManualResetEvent& event, uint32_t ms) override {
        return event.WaitFor(std::chrono::milliseconds(ms));
    }
    // NowMs's scale: the steady clock's, one millisecond on.
    uint64_t NowUs() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(
                   std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
               kOffsetUs;
    }
    bool WaitUntil(ManualResetEvent& event, uint64_t deadlineUs) override {
        // std::min stops a deadline below the offset from wrapping around; it clamps to the epoch
        // instead.
        const std::chrono::microseconds sinceEpoch(deadlineUs - std::min(deadlineUs, kOffsetUs));
        return event.WaitUntil(std::chrono::steady_clock::time_point(sinceEpoch));
    }

private:
    static constexpr uint64_t kOffsetUs = 1000;
};

}  // namespace

bool IClock::WaitUntil(ManualResetEvent& event, uint64_t deadlineUs) {
    const uint64_t now = NowUs();
    // A deadline already passed does not wait, it only reports the event.
    if (deadlineUs <= now) {
        return event.IsSet();
    }
    // Rounds up so the wait never ends early: 1500 µs left gives (1500 + 999) / 1000 = 2 ms.
    return WaitFor(event, static_cast<uint32_t>((deadlineUs - now + 999) / 1000));
}

IClock& SteadyClock() {
    static SteadyClockImpl clock;
    return clock;
}

bool WaitOn(IClock& clock, ManualResetEvent& event, uint32_t ms) {
    // Waits with no timeout at all, and can only return once the event is set.
    if (ms == kWaitForeverMs) {
        event.Wait();
        return true;
    }
    return clock.WaitFor(event, ms);
}
