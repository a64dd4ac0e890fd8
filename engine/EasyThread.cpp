/*
 * Runs one worker thread at a time. Start bumps a generation counter and launches RunWorker, which
 * runs the start callback once, loops the run callback while activeGeneration_ still equals its
 * own generation, and then runs the exit callback. Stop zeroes activeGeneration_ and sets the quit
 * event, so the loop ends and any WaitQuit returns. It then joins the worker, unless it was called
 * from the worker itself. Callbacks are swapped under callbackMutex_, and each call copies its
 * callback out first.
 */
#include "engine/EasyThread.h"

#include <chrono>
#include <system_error>

namespace {

// Which EasyThread worker, of which generation, the calling thread is (none on other threads).
thread_local const EasyThread* tWorkerOf = nullptr;
// IsStopping compares this with activeGeneration_, so the worker sees a mismatch as soon as Stop
// zeroes the generation.
thread_local uint64_t tWorkerGeneration = 0;

constexpr auto kPassPause = std::chrono::milliseconds(1);

}  // namespace

EasyThread::EasyThread(IClock& clock) : clock_(clock) {}

EasyThread::~EasyThread() {
    Stop();
}

void EasyThread::Install(CallbackPtr& slot, CallbackPtr callback) {
    std::lock_guard lock(callbackMutex_);
    slot = std::move(callback);
}

EasyThread::CallbackPtr EasyThread::Current(const CallbackPtr& slot) {
    // The worker keeps its own reference, so a replacement never frees a callback mid-call.
    std::lock_guard lock(callbackMutex_);
    return slot;
}

int32_t EasyThread::Start(void* context) {
    std::lock_guard control(controlMutex_);
    context_ = context;
    // A live worker is kept, and only the new context takes effect; the worker reads context_
    // afresh for each call.
    if (workerAlive_) {
        return 0;
    }
    if (worker_.joinable()) {
        worker_.join();  // a worker that ended on its own is released here, once
    }
    // Reset first, or a Set left by the last Stop would end the new worker's first pause and any
    // WaitQuit at once.
    quit_.Reset();
    // Generations start at 1, so 0 stays free to mean stopped.
    const uint64_t generation = ++lastGeneration_;
    activeGeneration_ = generation;
    // Set before the thread exists so that HasWorker and a second Start see it at once; it is
    // undone below when creating the thread throws.
    workerAlive_ = true;
    try {
        worker_ = std::thread(&EasyThread::RunWorker, this, generation);
    } catch (const std::system_error&) {
        activeGeneration_ = 0;
        workerAlive_ = false;
        return 1;
    }
    return 0;
}

int32_t EasyThread::Stop() {
    // On the worker itself neither the join nor controlMutex_ is taken: another thread may hold
    // that mutex while it joins this very thread.
    if (OnWorkerThread()) {
        activeGeneration_ = 0;
        quit_.Set();
        return 0;
    }
    std::lock_guard control(controlMutex_);
    activeGeneration_ = 0;
    quit_.Set();
    if (worker_.joinable()) {
        worker_.join();
    }
    return 0;
}

bool EasyThread::HasWorker() const {
    return workerAlive_;
}

void EasyThread::Lock() {
    lockMutex_.lock();
}

void EasyThread::Unlock() {
    lockMutex_.unlock();
}

uint32_t EasyThread::WaitQuit(uint32_t ms) {
    return WaitOn(clock_, quit_, ms) ? kWaitQuitSignalled : kWaitQuitTimeout;
}

uint32_t EasyThread::WaitQuitUntil(uint64_t deadlineUs) {
    return clock_.WaitUntil(quit_, deadlineUs) ? kWaitQuitSignalled : kWaitQuitTimeout;
}

bool EasyThread::IsStopping() {
    // True on every thread but this worker. On the worker it is true once Stop zeroed the
    // generation or a non-zero run result ended the loop.
    return !(tWorkerOf == this && tWorkerGeneration == activeGeneration_.load());
}

bool EasyThread::OnWorkerThread() const {
    return tWorkerOf == this;
}

void EasyThread::RunWorker(uint64_t generation) {
    tWorkerOf = this;
    tWorkerGeneration = generation;
    int32_t result = 0;
    if (auto start = Current(start_)) {
        result = start->call(this, context_);
    }
    if (result == 0) {
        result = RunLoop(generation);
    }
    // Only -1 skips the exit callback; any other result, including a non-zero start result, still
    // runs it.
    if (result != -1) {
        if (auto exit = Current(exit_)) {
            exit->call(this, context_);
        }
    }
    tWorkerOf = nullptr;
    // Cleared last, after the exit callback, so Start does not launch a second worker beside this
    // one; the finished thread is joined by the next Start or Stop.
    workerAlive_ = false;
}

int32_t EasyThread::RunLoop(uint64_t generation) {
    int32_t result = 0;
    while (activeGeneration_.load() == generation) {
        if (auto run = Current(run_)) {
            result = run->call(this, context_);
            if (result != 0) {
                uint64_t expected = generation;
                // This only zeroes the generation if it is still this worker's, leaving any other
                // value in place.
                activeGeneration_.compare_exchange_strong(expected, 0);
                break;
            }
        }
        // Waiting on the quit event rather than sleeping lets a stop end the pause at once.
        quit_.WaitFor(kPassPause);
    }
    return result;
}
