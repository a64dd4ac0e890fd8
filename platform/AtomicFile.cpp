#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/SaveTempFiles.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNoFault = static_cast<std::size_t>(-1);
constexpr int kMaxLinkHops = 40;  // as many as the kernel follows
std::atomic<std::size_t> gFailAfterBytes{kNoFault};

bool WriteAll(int fd, std::string_view bytes) {
    const std::size_t limit = gFailAfterBytes.load();
    std::size_t written = 0;
    while (written < bytes.size()) {
        std::size_t chunk = bytes.size() - written;
        if (limit != kNoFault) {
            if (written >= limit) {
                errno = EIO;
                return false;
            }
            chunk = std::min(chunk, limit - written);
        }
        const ssize_t n = ::write(fd, bytes.data() + written, chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A save through a symbolic link replaces the file the link leads to and keeps the link.
// std::nullopt for a loop of links.
std::optional<std::string> FollowLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::error_code error;
        const fs::path link = fs::read_symlink(path, error);
        if (error) {
            return std::nullopt;
        }
        path = link.is_absolute() ? link.string() : (fs::path(path).parent_path() / link).string();
    }
    return std::nullopt;
}

// The rename lives in the folder; until the folder reaches the disk a crash may bring back the
// old file. File systems that cannot sync a folder (EINVAL) keep their own order.
bool SyncFolderOf(const std::string& path) {
    const fs::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::optional<std::string> target = FollowLinks(path);
    if (!target) {
        return false;
    }
    RemoveStaleSaveTemps(*target);
    struct stat existing;
    const std::optional<mode_t> keepMode = ::stat(target->c_str(), &existing) == 0
                                               ? std::optional<mode_t>(existing.st_mode & 07777)
                                               : std::nullopt;
    const std::optional<SaveTemp> temp = CreateSaveTemp(*target, keepMode);
    if (!temp) {
        return false;
    }
    // The lock on the temporary file holds until its name is gone, so no cleaner takes it.
    const bool replaced = WriteAll(temp->fd, bytes) && ::fsync(temp->fd) == 0 &&
                          std::rename(temp->path.c_str(), target->c_str()) == 0;
    if (!replaced) {
        ::unlink(temp->path.c_str());
    }
    ::close(temp->fd);
    return replaced && SyncFolderOf(*target);
}

void SetWriteFaultForTesting(std::optional<std::size_t> failAfterBytes) {
    gFailAfterBytes = failAfterBytes.value_or(kNoFault);
}

}  // namespace platform
