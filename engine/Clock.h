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
    // Microseconds on the same scale (NowUs() / 1000 == NowMs()). A clock without a finer scale
    // answers its milliseconds.
    virtual uint64_t NowUs() { return NowMs() * 1000; }
    // Waits until `event` is set or NowUs() reaches `deadlineUs`; true when the event is set.
    // A wait towards a fixed moment does not add each wait's lateness to the next one.
    virtual bool WaitUntil(ManualResetEvent& event, uint64_t deadlineUs);
};

// The steady clock of the process.
IClock& SteadyClock();

// A wait time that never runs out.
constexpr uint32_t kWaitForeverMs = 0xFFFFFFFF;

// As IClock::WaitFor, but kWaitForeverMs waits for the event alone: no time to measure.
bool WaitOn(IClock& clock, ManualResetEvent& event, uint32_t ms);
