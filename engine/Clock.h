#pragma once

#include <cstdint>

class ManualResetEvent;

// Time as the worker threads see it. The macro player's delays and the delayed tasks' intervals
// go through it, so tests can run them on virtual time.
class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds on a monotonic scale; never 0, which callers use for "not started".
    virtual uint64_t NowMs() = 0;
    // Waits until `event` is set or `ms` milliseconds have passed; true when the event is set.
    virtual bool WaitFor(ManualResetEvent& event, uint32_t ms) = 0;
};

// The steady clock of the process.
IClock& SteadyClock();

// A wait time that never runs out.
constexpr uint32_t kWaitForeverMs = 0xFFFFFFFF;

// As IClock::WaitFor, but kWaitForeverMs waits for the event alone: no time to measure.
bool WaitOn(IClock& clock, ManualResetEvent& event, uint32_t ms);
