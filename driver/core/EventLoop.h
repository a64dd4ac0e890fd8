#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace drivercore {

// A single-threaded epoll loop: file descriptor watches, one-shot timers, and tasks posted
// from other threads. Everything it calls runs on the thread inside Run(). Events and revents
// are poll()'s flags (POLLIN, POLLOUT, POLLHUP, ...). epoll rather than poll(): a wake-up
// looks only at the descriptors that are ready, so a key passing through a daemon costs the
// same however many clients and devices the daemon watches.
class EventLoop {
public:
    using Task = std::function<void()>;
    using FdCallback = std::function<void(short revents)>;
    using Clock = std::chrono::steady_clock;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    bool ok() const { return ok_; }

    // Loop thread only. A descriptor is unwatched before it is closed.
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
    void Dispatch(uint64_t tag, uint32_t revents);

    int wakeFd_ = -1;
    int epollFd_ = -1;
    bool ok_ = false;
    bool quit_ = false;
    uint64_t nextGeneration_ = 1;
    std::map<int, Watcher> watchers_;
    std::multimap<Clock::time_point, Task> timers_;
    std::mutex postedMutex_;
    std::vector<Task> posted_;
};

}  // namespace drivercore
