#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs a job on a thread of its own when asked, and again after a pause while the job reports
// failure, the pause growing up to a second, until it succeeds. The thread is made at the
// first request (most objects never need it) and ends with the object.
class RetryThread {
public:
    static constexpr std::chrono::milliseconds kFirstPause{10};
    static constexpr std::chrono::milliseconds kLongestPause{1000};

    // `job` runs on the thread, never while the object's own lock is held; true when done.
    explicit RetryThread(std::function<bool()> job) : job_(std::move(job)) {}
    // Waits for a run in progress.
    ~RetryThread();
    RetryThread(const RetryThread&) = delete;
    RetryThread& operator=(const RetryThread&) = delete;

    // Asks for a run soon; false when the thread could not be made.
    bool Request();

private:
    void Run();

    std::function<bool()> job_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
