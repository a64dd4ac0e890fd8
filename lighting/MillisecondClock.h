#pragma once

#include <cstdint>

// The monotonic millisecond clock that paces the lighting reports. Injected so that tests
// can move time by hand instead of sleeping.
class IMillisecondClock {
public:
    virtual ~IMillisecondClock() = default;
    virtual int64_t NowMs() = 0;
    // Blocks the calling thread for at least `ms` milliseconds.
    virtual void SleepMs(int64_t ms) = 0;
};

// The process's steady clock.
IMillisecondClock& SteadyMillisecondClock();
