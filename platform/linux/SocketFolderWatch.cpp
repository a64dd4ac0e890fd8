/*
 * Tracks socket HID files in one folder with a single inotify descriptor holding up to two
 * watches, one on the folder and one on its parent. Drain reads every queued event, and OnEvent
 * turns each into an arrival or removal of a "*.sock" path. When the folder vanishes, its watch is
 * dropped. When the parent later sees a directory with the folder's name appear, WatchFolder adds
 * the watch again and reports the sockets already inside.
 */
#include "platform/linux/SocketFolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/linux/SocketHidConnection.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;
// IN_ONLYDIR makes adding the parent watch fail unless the parent is a directory.
constexpr uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

bool IsSocketName(const std::string& name) {
    return fs::path(name).extension() == ".sock";
}

}  // namespace

std::unique_ptr<SocketFolderWatch> SocketFolderWatch::Create(const std::string& folder) {
    std::string trimmed = folder;
    // The loop stops at one character so that "/" stays "/"; for example "a/hid//" becomes
    // "a/hid".
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();  // "a/hid/" has "a/hid" for its parent, not "a"
    }
    UniqueFd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify.valid() || trimmed.empty()) {
        return nullptr;
    }
    const std::string parent = fs::path(trimmed).parent_path().string();
    std::unique_ptr<SocketFolderWatch> watch(new SocketFolderWatch(trimmed, std::move(inotify)));
    watch->parentWatch_ = ::inotify_add_watch(watch->fd(), parent.c_str(), kParentEvents);
    // Sockets present at start are the listing's business, not arrivals.
    watch->WatchFolder(nullptr);
    // Creation succeeds while either watch holds, so a folder that does not exist yet is still
    // picked up once it is made.
    if (watch->folderWatch_ < 0 && watch->parentWatch_ < 0) {
        return nullptr;
    }
    return watch;
}

void SocketFolderWatch::WatchFolder(std::vector<NodeChange>* foundSockets) {
    folderWatch_ = ::inotify_add_watch(fd(), folder_.c_str(), kFolderEvents | IN_ONLYDIR);
    if (folderWatch_ >= 0 && foundSockets != nullptr) {
        // Sockets made between the folder's creation and the watch would go unheard.
        for (const std::string& socket : ListSocketFiles(folder_)) {
            foundSockets->push_back({DeviceChange::kArrival, socket});
        }
    }
}

std::vector<NodeChange> SocketFolderWatch::Drain() {
    std::vector<NodeChange> changes;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd(), buffer, sizeof buffer);
        // The descriptor is non-blocking, so -1 with EAGAIN means the queue is empty and ends the
        // drain.
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return changes;
        }
        // Events are variable-sized: a fixed header followed by len bytes of name. memcpy reads
        // the header without relying on its alignment inside the buffer.
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            OnEvent(event.wd, event.mask, event.len > 0 ? std::string(name) : std::string(),
                    changes);
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

void SocketFolderWatch::OnEvent(int watch, uint32_t mask, const std::string& name,
                                std::vector<NodeChange>& changes) {
    if (watch == parentWatch_) {
        // Only a directory bearing the folder's own name counts, and only while the folder is
        // unwatched, so a second create event does not scan the folder twice.
        if ((mask & IN_ISDIR) && name == fs::path(folder_).filename() && folderWatch_ < 0) {
            WatchFolder(&changes);
        }
        return;
    }
    if (watch != folderWatch_) {
        return;
    }
    // Self events carry no name, so they are handled before the name filter below.
    if (mask & IN_MOVE_SELF) {
        // Events would go on under the folder's new name: let it go like a deleted one.
        ::inotify_rm_watch(fd(), folderWatch_);
        folderWatch_ = -1;
    } else if (mask & IN_IGNORED) {
        folderWatch_ = -1;  // the folder is gone; its parent's watch hears it come back
    } else if (!IsSocketName(name)) {
        return;
    } else if (mask & (IN_CREATE | IN_MOVED_TO)) {
        // The reported path joins folder_ and the file name.
        changes.push_back({DeviceChange::kArrival, (fs::path(folder_) / name).string()});
    } else if (mask & (IN_DELETE | IN_MOVED_FROM)) {
        changes.push_back({DeviceChange::kRemoval, (fs::path(folder_) / name).string()});
    }
}

}  // namespace platform
