#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/NodeChange.h"
#include "platform/linux/UniqueFd.h"

namespace platform {

// Hears socket HID devices ("*.sock") come and go in one folder through inotify. The folder
// may appear (or be re-created) later: its parent is watched for it, and the sockets found
// in a folder that just appeared count as arrivals.
class SocketFolderWatch {
public:
    // nullptr when neither the folder nor its parent can be watched.
    static std::unique_ptr<SocketFolderWatch> Create(const std::string& folder);

    int fd() const { return inotify_.get(); }
    // The changes waiting on fd(), without blocking; socket paths in `name`.
    std::vector<NodeChange> Drain();

private:
    SocketFolderWatch(std::string folder, UniqueFd inotify)
        : folder_(std::move(folder)), inotify_(std::move(inotify)) {}
    void WatchFolder(std::vector<NodeChange>* foundSockets);
    void OnEvent(int watch, uint32_t mask, const std::string& name,
                 std::vector<NodeChange>& changes);

    const std::string folder_;
    UniqueFd inotify_;
    int folderWatch_ = -1;
    int parentWatch_ = -1;
};

}  // namespace platform
