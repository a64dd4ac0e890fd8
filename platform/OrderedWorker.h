#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// A thread of its own that runs the jobs one at a time, each after every job handed in before
// it, whichever thread handed them in: slow device and disk work waits there and never on the
// thread that asked. Idle, it sleeps on a condition variable: no wake-up until something is
// handed in.
class OrderedWorker {
public:
    using Job = std::function<void()>;

    OrderedWorker();
    // The jobs still queued run first: work handed in right before the end is not lost.
    ~OrderedWorker();
    OrderedWorker(const OrderedWorker&) = delete;
    OrderedWorker& operator=(const OrderedWorker&) = delete;

    // Returns at once.
    void Post(Job job);
    // Returns once the job has run: for a step whose answer the caller needs before it goes on.
    // Releases a hold first, since the jobs ahead of it must run. With nothing queued or
    // running, the job runs on the caller's thread; on the worker's own thread, in place.
    void Call(const Job& job);

    // Jobs handed in from now on wait until Release, Call or Flush.
    void Hold();
    void Release();
    // Returns once everything handed in so far has run.
    void Flush();
    // How many jobs are waiting; for traces and tests.
    std::size_t Pending() const;

private:
    void Run();
    bool OnWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool held_ = false;
    bool running_ = false;  // a job runs, on the worker or in a Call on its caller's thread
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is built
};

}  // namespace platform
