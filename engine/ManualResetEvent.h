#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An event that stays set until it is reset; every waiter sees it.
class ManualResetEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event is set within `timeout`.
    bool WaitFor(std::chrono::microseconds timeout);
    // True when the event is set before `deadline`.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    // Returns once the event is set, however long that takes.
    void Wait();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};
