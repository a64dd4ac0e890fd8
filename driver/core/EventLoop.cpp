/*
 * A single-threaded epoll loop. Each Watch gets a fresh generation, and epoll carries fd and
 * generation packed in one 64-bit tag, so Dispatch can drop events from an older registration.
 * Posts from any thread land in a mutex-guarded list and wake the loop through an eventfd
 * registered under kWakeTag. Timers sit in a multimap ordered by deadline, and the earliest
 * deadline sets the epoll_wait timeout. Each pass runs ready descriptors first, then posted tasks,
 * then due timers.
 */
#include "driver/core/EventLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Trace.h"

namespace drivercore {
namespace {

// Each registration carries its descriptor and generation: an event that was read in the same
// batch as a callback that unwatched (and maybe reused) the descriptor is recognised as stale.
constexpr uint64_t kWakeTag = ~uint64_t{0};
constexpr int kEventsPerWait = 32;

uint64_t Tag(int fd, uint64_t generation) {
    // fd 5 with generation 3 packs as 0x0000000300000005; Dispatch recovers the fd from the low 32
    // bits.
    return generation << 32 | static_cast<uint32_t>(fd);
}

// A descriptor epoll refuses (a regular file, say) would never call back: said, not hidden.
bool Register(int epollFd, int fd, short events, uint64_t tag) {
    epoll_event event{};
    // The poll flags are passed straight through, because epoll's EPOLLIN, EPOLLOUT and EPOLLHUP
    // have the same values as poll's.
    event.events = static_cast<uint16_t>(events);
    event.data.u64 = tag;
    // Watching a descriptor that is already registered updates it in place instead of failing.
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) == 0 ||
        (errno == EEXIST && epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &event) == 0)) {
        return true;
    }
    platform::Trace("event loop: cannot watch descriptor %d: %s\n", fd, std::strerror(errno));
    return false;
}

}  // namespace

EventLoop::EventLoop()
    : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), epollFd_(epoll_create1(EPOLL_CLOEXEC)) {
    // When ok_ is false, Run returns at once.
    ok_ = wakeFd_ >= 0 && epollFd_ >= 0 && Register(epollFd_, wakeFd_, EPOLLIN, kWakeTag);
}

EventLoop::~EventLoop() {
    for (const int fd : {wakeFd_, epollFd_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void EventLoop::Watch(int fd, short events, FdCallback callback) {
    const uint64_t generation = nextGeneration_++;
    watchers_[fd] = Watcher{generation, events, std::move(callback)};
    Register(epollFd_, fd, events, Tag(fd, generation));
}

void EventLoop::SetEvents(int fd, short events) {
    if (const auto it = watchers_.find(fd); it != watchers_.end() && it->second.events != events) {
        it->second.events = events;
        Register(epollFd_, fd, events, Tag(fd, it->second.generation));
    }
}

void EventLoop::Unwatch(int fd) {
    // The descriptor is removed from epoll only if it was watched, so repeated Unwatch calls are
    // harmless.
    if (watchers_.erase(fd) != 0) {
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    }
}

void EventLoop::After(std::chrono::milliseconds delay, Task task) {
    // The multimap keeps timers with equal deadlines in the order they were added.
    timers_.emplace(Clock::now() + delay, std::move(task));
}

void EventLoop::Post(Task task) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(task));
    }
    const uint64_t one = 1;
    // eventfd adds up the writes, so many Posts before one wake-up cost only one read.
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void EventLoop::Quit() {
    // Going through Post means quit_ is written only on the loop thread.
    Post([this] { quit_ = true; });
}

void EventLoop::RunPosted() {
    uint64_t count = 0;
    // The counter is reset before the list is swapped, so a Post after the swap writes again and
    // wakes the next pass. Tasks run outside the lock, so they may Post themselves.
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
        // The task is moved out and erased before it runs, so it may add timers, including ones
        // already due.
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
    epoll_event ready[kEventsPerWait];
    while (!quit_ && ok_) {
        const int count = epoll_wait(epollFd_, ready, kEventsPerWait, PollTimeout());
        // On EINTR count is -1, so nothing is dispatched, but timers still run.
        if (count < 0 && errno != EINTR) {
            break;
        }
        bool woken = false;
        for (int i = 0; i < count; ++i) {
            if (ready[i].data.u64 == kWakeTag) {
                woken = true;
            } else {
                Dispatch(ready[i].data.u64, ready[i].events);
            }
        }
        if (woken) {
            RunPosted();
        }
        RunDueTimers();
    }
}

// A callback before this one may have unwatched the descriptor, or reused its number.
void EventLoop::Dispatch(uint64_t tag, uint32_t revents) {
    const int fd = static_cast<int>(static_cast<uint32_t>(tag));
    const auto it = watchers_.find(fd);
    if (it == watchers_.end() || Tag(fd, it->second.generation) != tag) {
        return;
    }
    // The callback is copied because erasing its Watcher would otherwise destroy it while it runs.
    FdCallback callback = it->second.callback;  // the callback may unwatch itself
    callback(static_cast<short>(revents));
}

}  // namespace drivercore
