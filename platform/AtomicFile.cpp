#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/SaveTempFiles.h"
#include "platform/Trace.h"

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

std::error_code LastError() {
    return {errno, std::generic_category()};
}

enum class Existing { kReplace, kKeep };

// Gives the written temporary file the target's name. Keeping an existing file, link() fails
// with EEXIST where rename() would replace what another writer put there meanwhile.
bool Publish(const SaveTemp& temp, const std::string& target, Existing existing) {
    if (existing == Existing::kReplace) {
        return std::rename(temp.path.c_str(), target.c_str()) == 0;
    }
    if (::link(temp.path.c_str(), target.c_str()) != 0) {
        return false;
    }
    ::unlink(temp.path.c_str());
    return true;
}

std::error_code WriteThroughTemp(const std::string& path, std::string_view bytes,
                                 Existing existing) {
    const std::optional<std::string> target = FollowLinks(path);
    if (!target) {
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    RemoveStaleSaveTemps(*target);
    struct stat current;
    const std::optional<mode_t> keepMode = ::stat(target->c_str(), &current) == 0
                                               ? std::optional<mode_t>(current.st_mode & 07777)
                                               : std::nullopt;
    const std::optional<SaveTemp> temp = CreateSaveTemp(*target, keepMode);
    if (!temp) {
        return LastError();
    }
    // The lock on the temporary file holds until its name is gone, so no cleaner takes it.
    const bool published =
        WriteAll(temp->fd, bytes) && ::fsync(temp->fd) == 0 && Publish(*temp, *target, existing);
    const std::error_code error = published ? std::error_code() : LastError();
    if (!published) {
        ::unlink(temp->path.c_str());
    }
    ::close(temp->fd);
    if (error) {
        return error;
    }
    return SyncFolderOf(*target) ? std::error_code() : LastError();
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::error_code error = WriteThroughTemp(path, bytes, Existing::kReplace);
    if (error) {
        Trace("save: %s not written: %s\n", path.c_str(), error.message().c_str());
    }
    return !error;
}

std::error_code CreateFileAtomically(const std::string& path, std::string_view bytes) {
    return WriteThroughTemp(path, bytes, Existing::kKeep);
}

void SetWriteFaultForTesting(std::optional<std::size_t> failAfterBytes) {
    gFailAfterBytes = failAfterBytes.value_or(kNoFault);
}

}  // namespace platform
