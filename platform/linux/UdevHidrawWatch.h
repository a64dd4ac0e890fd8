#pragma once

#include <memory>
#include <vector>

#include "platform/linux/NodeChange.h"

struct udev;
struct udev_monitor;

namespace platform {

// Hears hidraw nodes come and go through a libudev monitor.
class UdevHidrawWatch {
public:
    // nullptr when no monitor can be had (no netlink, as in some containers).
    static std::unique_ptr<UdevHidrawWatch> Create();
    ~UdevHidrawWatch();
    UdevHidrawWatch(const UdevHidrawWatch&) = delete;
    UdevHidrawWatch& operator=(const UdevHidrawWatch&) = delete;

    int fd() const;
    // The changes waiting on fd(), without blocking.
    std::vector<NodeChange> Drain();

private:
    UdevHidrawWatch(udev* context, udev_monitor* monitor) : udev_(context), monitor_(monitor) {}

    udev* udev_;
    udev_monitor* monitor_;
};

}  // namespace platform
