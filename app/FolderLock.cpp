/*
 * Takes an exclusive flock on a file in a folder that must belong to this user and must not be
 * writable by group or others. Take releases any earlier lock, then opens and checks the folder.
 * It opens or creates the file relative to that folder's descriptor, so the checked folder is the
 * one used, and then polls a non-blocking flock every 20 ms until the wait runs out. Only on
 * success is the descriptor kept in file_, which holds the lock for as long as it stays open.
 */
#include "app/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Trace.h"

namespace {

constexpr auto kRetry = std::chrono::milliseconds(20);

// The folder opened for openat(), or an invalid descriptor (traced) when it is not this user's
// own or others may write it.
platform::UniqueFd OpenPrivateFolder(const std::string& folder, FolderLock::Link link) {
    // With kRefuse, O_NOFOLLOW makes the open fail when the folder path's last component is a
    // symbolic link.
    const int noLink = link == FolderLock::Link::kRefuse ? O_NOFOLLOW : 0;
    platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noLink));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        platform::Trace("instance: cannot open the folder %s: %s\n", folder.c_str(),
                        std::strerror(errno));
        return {};
    }
    // The check runs on the opened descriptor, so the folder examined is the same one later used
    // through openat.
    if (info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        platform::Trace("instance: %s belongs to uid %u with mode %03o; not trusted for a lock\n",
                        folder.c_str(), static_cast<unsigned>(info.st_uid),
                        static_cast<unsigned>(info.st_mode & 07777));
        return {};
    }
    return fd;
}

// The lock file in `folder`, made when missing; read-only where the folder cannot be written,
// since flock needs no write access.
platform::UniqueFd OpenLockFile(int folder, const std::string& name) {
    platform::UniqueFd fd(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        // The read-only retry covers an existing file in a folder this process cannot write; if
        // the file is missing there, both opens fail.
        fd.Reset(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    }
    struct stat info {};
    // Anything but a regular file owned by this user is refused, such as a directory or a FIFO of
    // that name.
    if (fd.valid() &&
        (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())) {
        fd.Reset();
    }
    return fd;
}

}  // namespace

FolderLock::Result FolderLock::Take(const std::string& folder, const std::string& name, Link link,
                                    int waitMs) {
    // Releasing first means a failed Take leaves nothing held.
    Release();
    path_ = folder + "/" + name;
    const platform::UniqueFd directory = OpenPrivateFolder(folder, link);
    platform::UniqueFd file =
        directory.valid() ? OpenLockFile(directory.get(), name) : platform::UniqueFd();
    if (!file.valid()) {
        platform::Trace("instance: cannot use the lock file %s\n", path_.c_str());
        return Result::kFailed;
    }
    // A waitMs of 0 sets the end to now, so a busy lock answers kBusy after the first try.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        // Any error other than contention fails at once, without waiting.
        if (errno != EWOULDBLOCK) {
            platform::Trace("instance: cannot lock %s: %s\n", path_.c_str(), std::strerror(errno));
            return Result::kFailed;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return Result::kBusy;
        }
        std::this_thread::sleep_for(kRetry);
    }
    file_ = std::move(file);
    return Result::kHeld;
}
