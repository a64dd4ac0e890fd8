#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IRunableThread.h"
#include "engine/ManualResetEvent.h"

// One piece of work for a RunableThread: its arguments and its timing. The fields are the
// holder's to set before posting; clones carry them along.
class BaseRunable {
public:
    virtual ~BaseRunable() = default;
    virtual bool IsValid() const = 0;
    virtual std::unique_ptr<BaseRunable> Clone() const = 0;
    virtual int32_t Run(int32_t first, int32_t second, const uint8_t* payload, uint32_t length) = 0;

    int32_t firstValue = 0;
    int32_t secondValue = 0;
    std::vector<uint8_t> payload;
    uint32_t intervalMs = 0;
    // Runs still to do; -1 without end; 0 and 1 both mean one more run.
    int32_t repeatCount = 1;
    // While this one waits for its interval, the runnables behind it are not examined.
    bool blocking = false;
    // Start of the current interval on the thread's clock; 0 when not started.
    uint64_t startTick = 0;
    // Shared with a waiting poster: whichever side lets go last frees them, so a poster whose
    // wait ran out never leaves the worker writing into freed memory.
    std::shared_ptr<ManualResetEvent> doneEvent;
    uint32_t waitMs = 0;
    std::shared_ptr<std::atomic<int32_t>> resultCell;

protected:
    void CopyFieldsTo(BaseRunable& clone) const {
        clone.firstValue = firstValue;
        clone.secondValue = secondValue;
        clone.payload = payload;
        clone.intervalMs = intervalMs;
        clone.repeatCount = repeatCount;
        clone.blocking = blocking;
        clone.startTick = startTick;
        clone.doneEvent = doneEvent;
        clone.waitMs = waitMs;
        clone.resultCell = resultCell;
    }
};

// A runnable bound to a member function of T, posted to its owner's queue as clones.
template <class T>
class ThreadRunable : public BaseRunable {
public:
    using Method = int32_t (T::*)(int32_t, int32_t, const uint8_t*, uint32_t);

    ThreadRunable(IRunableThread* owner, T* target, Method method)
        : owner_(owner), target_(target), method_(method) {}

    bool IsValid() const override { return target_ && method_; }
    std::unique_ptr<BaseRunable> Clone() const override {
        auto clone = std::make_unique<ThreadRunable>(nullptr, target_, method_);
        CopyFieldsTo(*clone);
        return clone;
    }
    int32_t Run(int32_t first, int32_t second, const uint8_t* data, uint32_t length) override {
        return IsValid() ? (target_->*method_)(first, second, data, length) : 0;
    }
    // Posts a clone to the back of the owner's queue; this runnable stays with its holder.
    int32_t Post() { return owner_ ? owner_->Post(Clone(), false) : 0; }

private:
    IRunableThread* owner_;
    T* target_;
    Method method_;
};
