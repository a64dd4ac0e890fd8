#pragma once

#include "platform/linux/UniqueFd.h"

// An auto-reset event that poll() can wait on beside a socket: set by Set(), cleared by the
// wait that consumes it (Consume) or by Reset.
class EventFd {
public:
    EventFd();
    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    void Set();
    void Reset() { Consume(); }
    // Clears the event; true when it was set.
    bool Consume();

private:
    platform::UniqueFd fd_;
};
