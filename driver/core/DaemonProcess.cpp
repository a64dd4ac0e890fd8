/*
 * Helpers for a daemon's process life: where its folder is, pid-file ownership through flock,
 * real-time scheduling, and stop signals delivered as a descriptor. The pid file is the shared
 * contract: ClaimPidFile holds an exclusive lock for the daemon's life, and LivePid treats a file
 * nobody locks as stale.
 */
#include "driver/core/DaemonProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/NumberText.h"
#include "platform/Trace.h"

namespace drivercore {

std::string VhidRoot() {
    const char* root = std::getenv("VHID_ROOT");
    // An empty VHID_ROOT counts as unset.
    return root && *root ? root : "/run/vhid";
}

bool MakeVhidRoot(const std::string& root) {
    struct stat info {};
    if (::stat(root.c_str(), &info) == 0) {
        // An existing path that is not a directory counts as failure; mkdir makes only the last
        // level, so the parent must exist.
        return S_ISDIR(info.st_mode);
    }
    return ::mkdir(root.c_str(), 0755) == 0;
}

std::string PidFilePath(const std::string& root, const std::string& daemon) {
    return root + "/" + daemon + ".pid";
}

platform::UniqueFd ClaimPidFile(const std::string& path) {
    platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    // LOCK_NB makes a second instance fail at once instead of waiting. The truncate comes only
    // after the lock, so a running daemon's pid is never wiped.
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd.get(), 0) != 0) {
        return {};
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd.get(), pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        return {};
    }
    return fd;
}

std::optional<pid_t> LivePid(const std::string& path) {
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    // Getting a shared lock proves no exclusive holder exists; that lock is released when fd
    // closes on return.
    if (!fd.valid() || ::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) {
        return std::nullopt;  // missing, or nobody holds it
    }
    char text[32] = {};
    if (::pread(fd.get(), text, sizeof text - 1, 0) <= 0) {
        return std::nullopt;
    }
    // At most 31 bytes are read into a zeroed buffer of 32, so the text is always terminated. pid
    // > 1 rejects 0, negative values and 1.
    const int32_t pid = platform::ParseSigned(text);
    return pid > 1 ? std::optional<pid_t>(static_cast<pid_t>(pid)) : std::nullopt;
}

bool RunAtRealTimePriority(const char* daemon) {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    // Its service may have set it already and then forbid every further change.
    if (::sched_getscheduler(0) == SCHED_FIFO || ::sched_setscheduler(0, SCHED_FIFO, &param) == 0) {
        return true;
    }
    platform::Trace("%s: runs at the default priority (%s)\n", daemon, std::strerror(errno));
    return false;
}

platform::UniqueFd StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    if (::sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) {
        return {};
    }
    // The signals must be blocked before the signalfd is made, or their default action would end
    // the process instead of making the descriptor readable.
    return platform::UniqueFd(::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
}

}  // namespace drivercore
