/*
 * Runs the job on one thread made at the first Request; a failed job is retried after a pause that
 * doubles from 10 ms up to 1000 ms, and a success resets the pause.
 */
#include "engine/RetryThread.h"

#include <algorithm>
#include <system_error>

RetryThread::~RetryThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool RetryThread::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&RetryThread::Run, this);
            } catch (const std::system_error&) {
                requested_ = false;
                return false;
            }
        }
    }
    wake_.notify_all();
    return true;
}

void RetryThread::Run() {
    std::unique_lock lock(mutex_);
    auto pause = kFirstPause;
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        if (stopping_) {
            return;
        }
        // Cleared before the job runs, so a Request made during the run causes one more run.
        requested_ = false;
        lock.unlock();
        const bool done = job_();
        lock.lock();
        if (done) {
            pause = kFirstPause;
            continue;
        }
        if (wake_.wait_for(lock, pause, [this] { return stopping_; })) {
            return;
        }
        // Example: pauses of 10, 20, 40 … 640 ms, then 1000 ms after every later failure.
        pause = std::min(pause * 2, kLongestPause);
        requested_ = true;
    }
}
