#include "driver/core/EventLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace drivercore {

EventLoop::EventLoop() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventLoop::~EventLoop() {
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
}

void EventLoop::Watch(int fd, short events, FdCallback callback) {
    watchers_[fd] = Watcher{nextGeneration_++, events, std::move(callback)};
}

void EventLoop::SetEvents(int fd, short events) {
    if (const auto it = watchers_.find(fd); it != watchers_.end()) {
        it->second.events = events;
    }
}

void EventLoop::Unwatch(int fd) {
    watchers_.erase(fd);
}

void EventLoop::After(std::chrono::milliseconds delay, Task task) {
    timers_.emplace(Clock::now() + delay, std::move(task));
}

void EventLoop::Post(Task task) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(task));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void EventLoop::Quit() {
    Post([this] { quit_ = true; });
}

void EventLoop::RunPosted() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
    std::vector<Task> tasks;
    {
        std::lock_guard lock(postedMutex_);
        tasks.swap(posted_);
    }
    for (Task& task : tasks) {
        task();
    }
}

void EventLoop::RunDueTimers() {
    const Clock::time_point now = Clock::now();
    while (!timers_.empty() && timers_.begin()->first <= now) {
        Task task = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        task();
    }
}

int EventLoop::PollTimeout() const {
    if (timers_.empty()) {
        return -1;
    }
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(timers_.begin()->first - Clock::now());
    return wait.count() < 0 ? 0 : static_cast<int>(wait.count());
}

void EventLoop::Run() {
    RunPosted();
    while (!quit_) {
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
        std::vector<uint64_t> generations{0};
        for (const auto& [fd, watcher] : watchers_) {
            fds.push_back({fd, watcher.events, 0});
            generations.push_back(watcher.generation);
        }
        if (poll(fds.data(), fds.size(), PollTimeout()) < 0 && errno != EINTR) {
            break;
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            const auto it = watchers_.find(fds[i].fd);
            // A callback before this one may have closed the fd, or reused its number.
            if (fds[i].revents != 0 && it != watchers_.end() &&
                it->second.generation == generations[i]) {
                FdCallback callback = it->second.callback;
                callback(fds[i].revents);
            }
        }
        if (fds[0].revents != 0) {
            RunPosted();
        }
        RunDueTimers();
    }
}

}  // namespace drivercore
