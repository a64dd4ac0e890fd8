#pragma once

#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Clock.h"
#include "engine/IRunableThread.h"
#include "engine/ManualResetEvent.h"
#include "engine/Runable.h"

template <int Variant>
class RunableThread;

// A timer thread that moves runnables from the waiting list to the run queue when their
// interval has passed, and a worker that runs them one at a time. Neither polls: the timer
// sleeps until the next runnable is due or a new one is posted, the worker until there is
// something to run, and both wake at once for a stop.
template <>
class RunableThread<0> : public IRunableThread {
public:
    explicit RunableThread(IClock& clock = SteadyClock());
    // Stops both threads; runnables still queued are dropped without running.
    ~RunableThread() override;
    RunableThread(const RunableThread&) = delete;
    RunableThread& operator=(const RunableThread&) = delete;

    // Creates the threads that do not run yet. 0, or 1 when a thread could not be created.
    int32_t Start(void* context);

    void Lock() override;
    void Unlock() override;
    int32_t Post(std::unique_ptr<BaseRunable> runable, bool toFront) override;
    uint32_t WaitQuit(uint32_t ms) override;
    bool IsStopping() override;

private:
    using RunablePtr = std::unique_ptr<BaseRunable>;

    static bool Launch(std::thread& thread, void (RunableThread::*loop)(), RunableThread* self);
    void TimerLoop();
    void WorkerLoop();
    // Moves what is due; the time until the next runnable is due (kWaitForeverMs: none).
    uint32_t MoveDueRunables();
    // Runs the front of the run queue; false when it was empty.
    bool RunNext();
    void WakeAll();

    IClock& clock_;
    void* context_ = nullptr;
    std::mutex lockMutex_;
    std::mutex queueMutex_;
    std::mutex controlMutex_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::thread::id> workerId_{};
    std::thread worker_;
    std::thread timer_;
    std::deque<RunablePtr> runQueue_;
    std::list<RunablePtr> timerList_;
    ManualResetEvent quit_;
    // Set when the timer should look at its list again (a post, a stop), and when the worker
    // has something to run; each thread resets its own under the queue mutex before it looks.
    ManualResetEvent timerWake_;
    ManualResetEvent workWake_;
};
