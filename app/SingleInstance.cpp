/*
 * Keeps one instance per user. Acquire() takes a lock file in the runtime folder; when it gets the
 * lock in instance mode, it also listens on a socket beside it. When the lock is busy, Acquire()
 * connects to that socket instead, retrying every 20 ms until someone listens or the wait runs
 * out. The first instance takes peers with AcceptPeer() and replies with Answer(); a later one
 * sends a line with AskFirstToShow() or Ask() and reads until the first closes. Connections both
 * ways are checked with SO_PEERCRED against this process's user id, and Release() undoes
 * everything, also at the start of each Acquire().
 */
#include "app/SingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Trace.h"
#include "platform/linux/UnixSocket.h"

namespace {

// Counted in UTF-8 bytes, so a non-ASCII character becomes one '_' for each of its bytes and uses
// that many places.
constexpr std::size_t kMaxStem = 64;
// Time allowed to send one request or one answer.
constexpr int kExchangeMs = 1000;
// Time allowed for the whole reply in Ask(), counted from after the request went out.
constexpr int kAnswerMs = 10000;
// Pause between attempts while the lock is busy and nobody listens.
constexpr auto kRetry = std::chrono::milliseconds(20);

// False for a null or empty path, for a path stat() cannot reach, and for anything that is not a
// directory; stat() follows symbolic links.
bool IsDirectory(const char* path) {
    struct stat info {};
    return path && *path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The socket peer's user id, or -1 when it cannot be told.
long PeerUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // SO_PEERCRED reports the credentials the peer had when the connection was made.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return -1;
    }
    return static_cast<long>(credentials.uid);
}

// False both for another user and when the id cannot be read, since -1 never equals getuid().
bool IsOwnUser(int fd) {
    return PeerUid(fd) == static_cast<long>(::getuid());
}

}  // namespace

// Example: uid 1000 with XDG_RUNTIME_DIR and TMPDIR unset gives /tmp/vhidkey-1000.
std::string SingleInstance::RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsDirectory(runtime)) {
        return runtime;
    }
    // Others share the temporary folder: this user's own folder in it keeps what they plant
    // there apart, and Acquire() checks that the folder found there is really this user's.
    const char* temporary = std::getenv("TMPDIR");
    // TMPDIR counts only when it is absolute and an existing directory; a relative value falls
    // back to /tmp.
    const std::string base =
        temporary && temporary[0] == '/' && IsDirectory(temporary) ? temporary : "/tmp";
    const std::string folder = base + "/vhidkey-" + std::to_string(::getuid());
    // A folder that already exists is used as found; any other mkdir failure is traced, but the
    // path is still returned.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        platform::Trace("instance: cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
    }
    return folder;
}

// Maps each UTF-8 byte on its own; example: L"my app" gives "my_app".
std::string SingleInstance::FileStem(const std::wstring& instanceName) {
    std::string stem;
    for (const char c : pugi::as_utf8(instanceName)) {
        if (stem.size() == kMaxStem) {
            break;
        }
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        stem += plain ? c : '_';
    }
    // A stem made only of dots is replaced the same way as an empty one.
    if (stem.empty() || stem.find_first_not_of('.') == std::string::npos) {
        stem = "vhidkey";
    }
    return stem;
}

// Uses the default runtime folder and the default wait for a holder that does not listen.
SingleInstance::Role SingleInstance::Acquire(const std::wstring& instanceName, Mode mode) {
    return Acquire(instanceName, RuntimeFolder(), mode);
}

SingleInstance::Role SingleInstance::Acquire(const std::wstring& instanceName,
                                             const std::string& folder, Mode mode, int waitMs) {
    // Drops anything held from an earlier call, so Acquire() may be called again on the same
    // object.
    Release();
    const std::string stem = FileStem(instanceName);
    socketPath_ = folder + "/" + stem + ".sock";
    // One deadline covers the whole loop: with the default 10000 ms and 20 ms pauses, that is at
    // most about 500 attempts.
    const auto deadline = platform::Deadline::After(waitMs);
    for (;;) {
        switch (lock_.Take(folder, stem + ".lock", FolderLock::Link::kRefuse)) {
            case FolderLock::Result::kFailed:
                return Role::kFailed;
            case FolderLock::Result::kHeld:
                // A holder that does not listen is what later starts take for a command line. A
                // failure to listen still keeps the lock and answers kFirst, so this process stays
                // the only instance even though later starts cannot reach it.
                if (mode == Mode::kInstance && !Listen()) {
                    platform::Trace(
                        "instance: cannot listen on %s; later starts will not find this one\n",
                        socketPath_.c_str());
                }
                return Role::kFirst;
            case FolderLock::Result::kBusy:
                break;
        }
        // Whoever holds the lock and listens is an instance; a holder that does not listen is
        // a command line that ends soon, or an instance on its way in or out.
        first_ = ConnectToFirst();
        // The connection is kept in first_ for AskFirstToShow() or Ask().
        if (first_.valid()) {
            return Role::kLater;
        }
        if (deadline.RemainingMs() == 0) {
            return Role::kUnanswered;
        }
        // The lock is tried again after each pause, so when the holder ends, this process becomes
        // the first instance.
        std::this_thread::sleep_for(kRetry);
    }
}

bool SingleInstance::Listen() {
    // The lock is ours, so a socket file left there belongs to an instance that has ended.
    ::unlink(socketPath_.c_str());
    listener_ = platform::ListenUnixSocket(socketPath_);
    if (!listener_.valid()) {
        return false;
    }
    ::chmod(socketPath_.c_str(), 0600);
    return true;
}

// Empty when this process does not listen or accept4 fails.
platform::UniqueFd SingleInstance::AcceptPeer() {
    if (!listener_.valid()) {
        return {};
    }
    platform::UniqueFd peer(
        ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    // A connection from another uid is closed here, so its request never reaches the caller.
    if (peer.valid() && !IsOwnUser(peer.get())) {
        platform::Trace("instance: request from another user (uid %ld) ignored\n",
                        PeerUid(peer.get()));
        peer.Reset();
    }
    return peer;
}

// Static, because only the request's connection is needed; the bytes go as given, with no line end
// added.
bool SingleInstance::Answer(const Request& request, const std::string& answer) {
    return platform::SendAll(request.peer.get(), std::vector<uint8_t>(answer.begin(), answer.end()),
                             platform::Deadline::After(kExchangeMs));
}

platform::UniqueFd SingleInstance::ConnectToFirst() const {
    platform::UniqueFd socket = platform::ConnectUnixSocket(socketPath_);
    // Whoever listens there must be this user's own instance.
    if (socket.valid() && !IsOwnUser(socket.get())) {
        platform::Trace("instance: %s belongs to another user\n", socketPath_.c_str());
        socket.Reset();
    }
    return socket;
}

// Sends kShowRequest and waits for no reply; false when no connection is held or the send does not
// finish within kExchangeMs.
bool SingleInstance::AskFirstToShow() {
    const std::string request = kShowRequest;
    return first_.valid() &&
           platform::SendAll(first_.get(), std::vector<uint8_t>(request.begin(), request.end()),
                             platform::Deadline::After(kExchangeMs));
}

// Reads in 512-byte pieces until the first instance closes (recv returns 0), which ends the
// answer. A read error or the end of the deadline gives nothing, and any partial answer is
// dropped.
std::optional<std::string> SingleInstance::Ask(const std::string& request) {
    if (!first_.valid() ||
        !platform::SendAll(first_.get(), std::vector<uint8_t>(request.begin(), request.end()),
                           platform::Deadline::After(kExchangeMs))) {
        return std::nullopt;
    }
    // The first instance answers from its event loop, after a switch it may be carrying out.
    const auto deadline = platform::Deadline::After(kAnswerMs);
    std::string answer;
    char buffer[512];
    while (platform::PollFor(first_.get(), POLLIN, deadline)) {
        const ssize_t count = ::recv(first_.get(), buffer, sizeof buffer, 0);
        if (count == 0) {
            return answer;
        }
        if (count < 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    return std::nullopt;
}

// Only the process that listened removes the socket file, and it does so while it still holds the
// lock; then the connection to the first instance is closed and the lock released.
void SingleInstance::Release() {
    if (listener_.valid()) {
        listener_.Reset();
        ::unlink(socketPath_.c_str());
    }
    first_.Reset();
    lock_.Release();
}
