#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace drivercore {

// A single-threaded poll() loop: file descriptor watches, one-shot timers, and tasks posted
// from other threads. Everything it calls runs on the thread inside Run().
class EventLoop {
public:
    using Task = std::function<void()>;
    using FdCallback = std::function<void(short revents)>;
    using Clock = std::chrono::steady_clock;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    bool ok() const { return wakeFd_ >= 0; }

    // Loop thread only.
    void Watch(int fd, short events, FdCallback callback);
    void SetEvents(int fd, short events);
    void Unwatch(int fd);
    void After(std::chrono::milliseconds delay, Task task);

    // Any thread.
    void Post(Task task);
    void Quit();

    // Runs until Quit(); tasks posted before are run first.
    void Run();

private:
    struct Watcher {
        uint64_t generation;
        short events;
        FdCallback callback;
    };
    void RunPosted();
    void RunDueTimers();
    int PollTimeout() const;

    int wakeFd_ = -1;
    bool quit_ = false;
    uint64_t nextGeneration_ = 1;
    std::map<int, Watcher> watchers_;
    std::multimap<Clock::time_point, Task> timers_;
    std::mutex postedMutex_;
    std::vector<Task> posted_;
};

}  // namespace drivercore
