/*
 * Runs a background thread that polls an eventfd, an optional udev hidraw watch and a socket
 * folder watch, and turns each node change into one callback per interface path. An arrival reads
 * the node, records its paths in the NodePathMemory shared with the platform and reports them. A
 * removal reports whatever paths were recorded for the node, because a vanished node can no longer
 * be read. The destructor stops the thread by writing to the eventfd and then joins it; if no
 * thread was started it does nothing.
 */
#include "platform/linux/LinuxDeviceMonitor.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>

#include "platform/Trace.h"
#include "platform/linux/HidInterfacePath.h"
#include "platform/linux/SocketFolderWatch.h"
#include "platform/linux/SocketHidConnection.h"
#include "platform/linux/UdevHidrawWatch.h"

namespace platform {

LinuxDeviceMonitor::LinuxDeviceMonitor(LinuxHidConfig config,
                                       std::shared_ptr<NodePathMemory> memory)
    : config_(std::move(config)), memory_(std::move(memory)) {}

LinuxDeviceMonitor::~LinuxDeviceMonitor() {
    if (!thread_.joinable()) {
        return;
    }
    const uint64_t one = 1;
    if (::write(stop_.get(), &one, sizeof one) < 0) {
        Trace("device monitor: cannot stop its thread\n");
    }
    thread_.join();
}

bool LinuxDeviceMonitor::Start(DeviceChangeCallback callback) {
    // A second Start, or an empty callback, is refused, so each monitor runs at most one thread.
    if (thread_.joinable() || !callback) {
        return false;
    }
    stop_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (config_.watchUdev) {
        udev_ = UdevHidrawWatch::Create();
    }
    sockets_ = SocketFolderWatch::Create(config_.SocketFolder());
    // Either watch alone is enough; Start fails only when the eventfd or both watches are missing.
    if (!stop_.valid() || (!udev_ && !sockets_)) {
        return false;
    }
    callback_ = std::move(callback);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void LinuxDeviceMonitor::Run() {
    // A missing watch gets fd -1, which poll skips, so the array always keeps its three slots in a
    // fixed order.
    pollfd polled[] = {{stop_.get(), POLLIN, 0},
                       {udev_ ? udev_->fd() : -1, POLLIN, 0},
                       {sockets_ ? sockets_->fd() : -1, POLLIN, 0}};
    for (;;) {
        if (::poll(polled, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Trace("device monitor: poll failed (%d)\n", errno);
            return;
        }
        // A stop request wins over pending changes, which are then left undrained.
        if (polled[0].revents != 0) {
            return;
        }
        if (polled[1].revents != 0) {
            for (const NodeChange& change : udev_->Drain()) {
                OnHidraw(change);
            }
        }
        if (polled[2].revents != 0) {
            for (const NodeChange& change : sockets_->Drain()) {
                OnSocket(change);
            }
        }
    }
}

void LinuxDeviceMonitor::OnHidraw(const NodeChange& change) {
    if (change.change == DeviceChange::kArrival) {
        Arrive(ReadHidrawNode(config_.hidraw, change.name));
    } else {
        // The key is rebuilt as devRoot plus "/" plus the name, the same form Open expects for
        // hidraw nodes.
        Remove(config_.hidraw.devRoot + "/" + change.name);
    }
}

void LinuxDeviceMonitor::OnSocket(const NodeChange& change) {
    if (change.change == DeviceChange::kArrival) {
        Arrive(ReadSocketNode(change.name));
    } else {
        Remove(kSocketNodePrefix + change.name);
    }
}

void LinuxDeviceMonitor::Arrive(const std::optional<HidNodeInfo>& info) {
    // The insert keeps a node reported twice silent until a removal erases it from arrived_.
    if (!info || !arrived_.insert(info->node).second) {
        return;
    }
    const std::vector<std::wstring> paths = InterfacePaths(*info);
    // The paths are remembered before any callback runs, so the matching removal can still report
    // them after the node is gone.
    memory_->Remember(info->node, paths);
    for (const std::wstring& path : paths) {
        callback_(DeviceChange::kArrival, path);
    }
}

void LinuxDeviceMonitor::Remove(const std::string& node) {
    arrived_.erase(node);
    for (const std::wstring& path : memory_->Forget(node)) {
        callback_(DeviceChange::kRemoval, path);
    }
}

}  // namespace platform
