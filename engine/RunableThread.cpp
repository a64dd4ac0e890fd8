/*
 * Post stamps a runnable and queues it on the timer list under the queue mutex; the timer thread
 * moves a clone of each due entry to the run queue, and the worker thread runs those clones one by
 * one. A post with a wait time blocks on a done event until the worker stores the result or the
 * wait ends. Nothing runs before Start launches both threads.
 */
#include "engine/RunableThread.h"

#include <algorithm>
#include <system_error>

namespace {

// A runnable that is due again at once (interval 0, repeating) still lets a millisecond pass
// between its runs, so it cannot take a core.
constexpr uint32_t kShortestWaitMs = 1;

}  // namespace

RunableThread<0>::RunableThread(IClock& clock) : clock_(clock) {}

// Order matters: stopping_ and the cleared worker id make IsStopping true on every thread, quit_
// releases WaitQuit callers, and WakeAll makes both loops see the stop; joining under the control
// mutex keeps Start from launching a thread meanwhile.
RunableThread<0>::~RunableThread() {
    stopping_ = true;
    workerId_ = std::thread::id();
    quit_.Set();
    WakeAll();
    {
        std::lock_guard control(controlMutex_);
        if (timer_.joinable()) {
            timer_.join();
        }
        if (worker_.joinable()) {
            worker_.join();
        }
    }
    std::lock_guard lock(queueMutex_);
    timerList_.clear();
    runQueue_.clear();
}

bool RunableThread<0>::Launch(std::thread& thread, void (RunableThread::*loop)(),
                              RunableThread* self) {
    try {
        thread = std::thread(loop, self);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

int32_t RunableThread<0>::Start(void* context) {
    std::lock_guard control(controlMutex_);
    // timerFailed only shows in the result when the worker is already running; otherwise the
    // result is the worker's own launch.
    const bool timerFailed = !timer_.joinable() && !Launch(timer_, &RunableThread::TimerLoop, this);
    context_ = context;
    if (worker_.joinable()) {
        return timerFailed ? 1 : 0;
    }
    quit_.Reset();
    return Launch(worker_, &RunableThread::WorkerLoop, this) ? 0 : 1;
}

void RunableThread<0>::Lock() {
    lockMutex_.lock();
}

void RunableThread<0>::Unlock() {
    lockMutex_.unlock();
}

uint32_t RunableThread<0>::WaitQuit(uint32_t ms) {
    return WaitOn(clock_, quit_, ms) ? kWaitQuitSignalled : kWaitQuitTimeout;
}

bool RunableThread<0>::IsStopping() {
    return stopping_ || workerId_.load() != std::this_thread::get_id();
}

int32_t RunableThread<0>::Post(std::unique_ptr<BaseRunable> runable, bool toFront) {
    if (!runable) {
        return 0;
    }
    std::shared_ptr<ManualResetEvent> done;
    std::shared_ptr<std::atomic<int32_t>> cell;
    const uint32_t waitMs = runable->waitMs;
    {
        std::lock_guard lock(queueMutex_);
        // A nonzero wait makes the post synchronous; forcing the repeat count to 0 makes the
        // runnable run once.
        if (waitMs != 0) {
            done = std::make_shared<ManualResetEvent>();
            cell = std::make_shared<std::atomic<int32_t>>(0);
            runable->repeatCount = 0;
        }
        // The interval counts from queuing; stamping here keeps it exact on any clock.
        runable->startTick = clock_.NowMs();
        runable->doneEvent = done;
        runable->resultCell = cell;
        if (toFront) {
            timerList_.push_front(std::move(runable));
        } else {
            timerList_.push_back(std::move(runable));
        }
    }
    // The timer resets this event under the same mutex before it scans, so this post is never
    // missed.
    timerWake_.Set();
    if (!done) {
        return 0;
    }
    // On timeout this returns 0 unless the worker stored its result first.
    done->WaitFor(std::chrono::milliseconds(waitMs));
    return cell->load();
}

void RunableThread<0>::WakeAll() {
    timerWake_.Set();
    workWake_.Set();
}

// The stop test comes after MoveDueRunables reset the wake event: a stop set before that
// reset is seen here, one set after it ends the wait.
void RunableThread<0>::TimerLoop() {
    while (!stopping_) {
        const uint32_t waitMs = MoveDueRunables();
        if (stopping_) {
            return;
        }
        WaitOn(clock_, timerWake_, waitMs);
    }
}

uint32_t RunableThread<0>::MoveDueRunables() {
    bool moved = false;
    uint64_t nextDue = UINT64_MAX;
    uint64_t now = 0;
    {
        std::lock_guard lock(queueMutex_);
        timerWake_.Reset();
        now = clock_.NowMs();
        // Repeat counts traced: -1 repeats forever; 0 runs once and is erased; 3 goes to 2, 1,
        // then 0 and is erased on its third run.
        for (auto it = timerList_.begin(); it != timerList_.end();) {
            BaseRunable& runable = **it;
            if (runable.startTick == 0) {
                runable.startTick = now;
            }
            if (now - runable.startTick >= runable.intervalMs) {
                // The next interval counts from this run.
                runable.startTick = now;
                if (runable.repeatCount != 0 && runable.repeatCount != -1) {
                    --runable.repeatCount;
                }
                runQueue_.push_back(runable.Clone());
                moved = true;
                if (runable.repeatCount == 0) {
                    it = timerList_.erase(it);
                    continue;
                }
            }
            // Example: startTick 1000, intervalMs 50 and now 1030 give nextDue 1050, a 20 ms wait.
            nextDue = std::min<uint64_t>(nextDue, runable.startTick + runable.intervalMs);
            // A blocking entry hides every later entry from this scan until it is erased.
            if (runable.blocking) {
                break;
            }
            ++it;
        }
    }
    if (moved) {
        workWake_.Set();
    }
    if (nextDue == UINT64_MAX) {
        return kWaitForeverMs;
    }
    const uint64_t wait = nextDue > now ? nextDue - now : 0;
    // The upper bound keeps a finite wait from equalling kWaitForeverMs; the lower bound turns an
    // overdue 0 into 1 ms.
    return static_cast<uint32_t>(std::clamp<uint64_t>(wait, kShortestWaitMs, kWaitForeverMs - 1));
}

void RunableThread<0>::WorkerLoop() {
    workerId_ = std::this_thread::get_id();
    while (!stopping_) {
        if (!RunNext() && !stopping_) {
            // An empty RunNext reset this event under the queue mutex, so a later move sets it
            // again and ends the wait.
            workWake_.Wait();
        }
    }
}

bool RunableThread<0>::RunNext() {
    RunablePtr runable;
    {
        std::lock_guard lock(queueMutex_);
        if (runQueue_.empty()) {
            workWake_.Reset();
            return false;
        }
        runable = std::move(runQueue_.front());
        runQueue_.pop_front();
    }
    // An invalid runnable yields 0 without running but still releases a waiting poster.
    const int32_t result =
        runable->IsValid()
            ? runable->Run(runable->firstValue, runable->secondValue, runable->payload.data(),
                           static_cast<uint32_t>(runable->payload.size()))
            : 0;
    if (runable->doneEvent) {
        runable->resultCell->store(result);
        runable->doneEvent->Set();
    }
    return true;
}
