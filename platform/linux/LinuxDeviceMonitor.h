#pragma once

#include <memory>
#include <set>
#include <string>
#include <thread>

#include "platform/HidPlatform.h"
#include "platform/linux/LinuxHidPlatform.h"
#include "platform/linux/NodeChange.h"
#include "platform/linux/NodePathMemory.h"
#include "platform/linux/UniqueFd.h"

namespace platform {

class UdevHidrawWatch;
class SocketFolderWatch;

// Reports hidraw nodes (udev) and socket HID devices (inotify) coming and going, one
// callback per top-level collection, on a thread of its own that an eventfd stops.
class LinuxDeviceMonitor : public IDeviceMonitor {
public:
    LinuxDeviceMonitor(LinuxHidConfig config, std::shared_ptr<NodePathMemory> memory);
    ~LinuxDeviceMonitor() override;
    LinuxDeviceMonitor(const LinuxDeviceMonitor&) = delete;
    LinuxDeviceMonitor& operator=(const LinuxDeviceMonitor&) = delete;

    bool Start(DeviceChangeCallback callback) override;

private:
    void Run();
    void OnHidraw(const NodeChange& change);
    void OnSocket(const NodeChange& change);
    void Arrive(const std::optional<HidNodeInfo>& info);
    void Remove(const std::string& node);

    const LinuxHidConfig config_;
    const std::shared_ptr<NodePathMemory> memory_;
    DeviceChangeCallback callback_;
    std::unique_ptr<UdevHidrawWatch> udev_;
    std::unique_ptr<SocketFolderWatch> sockets_;
    // Nodes this monitor reported as arrived: a folder's first scan and its watch may both
    // see the same socket.
    std::set<std::string> arrived_;
    UniqueFd stop_;
    std::thread thread_;
};

}  // namespace platform
