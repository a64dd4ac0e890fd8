#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/Clock.h"
#include "engine/ManualResetEvent.h"

// Virtual time that moves by the length of every wait at once: a macro's delays pass without
// sleeping, and the write time stamps show the schedule exactly. Waits still yield a little
// real time so an endless macro does not spin a core flat out.
class SteppingClock final : public IClock {
public:
    uint64_t NowMs() override { return now_; }
    bool WaitFor(ManualResetEvent& event, uint32_t ms) override {
        if (event.IsSet()) {
            return true;
        }
        now_ += ms;
        return event.WaitFor(std::chrono::microseconds(50));
    }

private:
    std::atomic<uint64_t> now_{1000};
};

// Virtual time that moves only when the test says so. Nothing tells a waiter that the test
// moved it, so a wait lasts at most a millisecond of real time and the waiter looks again.
// The clock counts its readers' looks, so a test can wait until a thread has seen a time it
// set rather than give it some real time and hope.
class ManualClock final : public IClock {
public:
    uint64_t NowMs() override {
        const uint64_t now = now_;
        ++reads_;
        return now;
    }
    bool WaitFor(ManualResetEvent& event, uint32_t ms) override {
        return event.WaitFor(std::chrono::milliseconds(std::min<uint32_t>(ms, 1)));
    }
    void Advance(uint64_t ms) { now_ += ms; }
    // Looks counted once the time was read, so a look counted after a call may have read the
    // time from before it: the second one cannot have.
    uint64_t Reads() const { return reads_; }

private:
    std::atomic<uint64_t> now_{1000};
    std::atomic<uint64_t> reads_{0};
};

// Virtual time in which every write takes `writeUs`: each look at the milliseconds (the write
// log's time stamp of a write) moves time on by that much. A timed wait moves it on by its
// length, a wait until a moment moves it to that moment.
class SlowWriteClock final : public IClock {
public:
    explicit SlowWriteClock(uint64_t writeUs) : writeUs_(writeUs) {}
    uint64_t NowMs() override { return (nowUs_ += writeUs_) / 1000; }
    uint64_t NowUs() override { return nowUs_; }
    bool WaitFor(ManualResetEvent& event, uint32_t ms) override {
        nowUs_ += uint64_t{ms} * 1000;
        return Yield(event);
    }
    bool WaitUntil(ManualResetEvent& event, uint64_t deadlineUs) override {
        nowUs_ = std::max<uint64_t>(nowUs_, deadlineUs);
        return Yield(event);
    }

private:
    static bool Yield(ManualResetEvent& event) {
        return event.WaitFor(std::chrono::microseconds(50));
    }

    const uint64_t writeUs_;
    std::atomic<uint64_t> nowUs_{1000000};
};
