#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HidPlatform.h"

namespace guest {

// What a device monitor reported for one device (paths that carry `ids`, such as
// "vid_1a2c&pid_0e24"), arrivals and removals apart, in the order they came.
class DeviceChangeLog {
public:
    explicit DeviceChangeLog(std::wstring ids) : ids_(std::move(ids)) {}

    platform::DeviceChangeCallback Callback() {
        return [this](platform::DeviceChange change, const std::wstring& path) {
            if (path.find(ids_) == std::wstring::npos) {
                return;  // some other device of the machine
            }
            std::lock_guard lock(mutex_);
            (change == platform::DeviceChange::kArrival ? arrivals_ : removals_).push_back(path);
            changed_.notify_all();
        };
    }
    // Every arrival so far once there are `count` of them, or what came in the time allowed.
    std::vector<std::wstring> WaitForArrivals(std::size_t count) {
        return WaitFor(arrivals_, count);
    }
    std::vector<std::wstring> WaitForRemovals(std::size_t count) {
        return WaitFor(removals_, count);
    }

private:
    std::vector<std::wstring> WaitFor(const std::vector<std::wstring>& list, std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return list.size() >= count; });
        return list;
    }

    const std::wstring ids_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::wstring> arrivals_;
    std::vector<std::wstring> removals_;
};

}  // namespace guest
