#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "lighting/MillisecondClock.h"

// A clock that only moves when told to or when someone sleeps on it.
class FakeClock final : public IMillisecondClock {
public:
    int64_t NowMs() override { return now_.load(); }
    void SleepMs(int64_t ms) override {
        sleeps_.push_back(ms);
        now_ += ms;
    }
    void Advance(int64_t ms) { now_ += ms; }
    const std::vector<int64_t>& sleeps() const { return sleeps_; }

private:
    std::atomic<int64_t> now_{10'000};
    std::vector<int64_t> sleeps_;  // sleeps happen on the test's own thread only
};
