#include "platform/linux/UdevHidrawWatch.h"

#include <libudev.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

// udevd announces devices once their nodes have their permissions; without udevd (a
// container, a rescue system) only the kernel's own announcements exist.
const char* EventSource() {
    return ::access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
}

bool Is(const char* value, const char* expected) {
    return value != nullptr && std::strcmp(value, expected) == 0;
}

}  // namespace

std::unique_ptr<UdevHidrawWatch> UdevHidrawWatch::Create() {
    udev* context = udev_new();
    if (context == nullptr) {
        return nullptr;
    }
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, EventSource());
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevHidrawWatch>(new UdevHidrawWatch(context, monitor));
}

UdevHidrawWatch::~UdevHidrawWatch() {
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
}

int UdevHidrawWatch::fd() const {
    return udev_monitor_get_fd(monitor_);
}

std::vector<NodeChange> UdevHidrawWatch::Drain() {
    std::vector<NodeChange> changes;
    // The monitor's socket is non-blocking: receiving ends when nothing is left.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const char* name = udev_device_get_sysname(device);
        // Checked here too, whichever source the message came from.
        if (name != nullptr && Is(udev_device_get_subsystem(device), "hidraw")) {
            if (Is(action, "add")) {
                changes.push_back({DeviceChange::kArrival, name});
            } else if (Is(action, "remove")) {
                changes.push_back({DeviceChange::kRemoval, name});
            }
        }
        udev_device_unref(device);
    }
    return changes;
}

}  // namespace platform
