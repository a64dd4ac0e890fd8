#include "engine/EventFd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

EventFd::EventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void EventFd::Set() {
    const uint64_t one = 1;
    // A full counter already reads as set, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(fd_.get(), &one, sizeof one);
}

bool EventFd::Consume() {
    uint64_t count = 0;
    return ::read(fd_.get(), &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}
