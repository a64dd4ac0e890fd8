#include "app/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Trace.h"
#include "platform/linux/UnixSocket.h"

namespace {

constexpr std::size_t kMaxStem = 64;
constexpr int kExchangeMs = 1000;
constexpr int kAnswerMs = 10000;
// A request is a short line; a peer that sends more is cut off there.
constexpr std::size_t kMaxRequest = 1024;

bool IsDirectory(const char* path) {
    struct stat info {};
    return path && *path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The socket peer's user id, or -1 when it cannot be told.
long PeerUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return -1;
    }
    return static_cast<long>(credentials.uid);
}

bool IsOwnUser(int fd) {
    return PeerUid(fd) == static_cast<long>(::getuid());
}

}  // namespace

std::string SingleInstance::RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return IsDirectory(runtime) ? std::string(runtime) : std::string("/tmp");
}

std::string SingleInstance::FileStem(const std::wstring& instanceName, const std::string& folder) {
    std::string stem;
    for (const char c : pugi::as_utf8(instanceName)) {
        if (stem.size() == kMaxStem) {
            break;
        }
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        stem += plain ? c : '_';
    }
    if (stem.empty() || stem.find_first_not_of('.') == std::string::npos) {
        stem = "vhidkey";
    }
    if (folder == "/tmp") {
        stem += "-" + std::to_string(::getuid());
    }
    return stem;
}

SingleInstance::Role SingleInstance::Acquire(const std::wstring& instanceName) {
    return Acquire(instanceName, RuntimeFolder());
}

SingleInstance::Role SingleInstance::Acquire(const std::wstring& instanceName,
                                             const std::string& folder) {
    Release();
    const std::string stem = folder + "/" + FileStem(instanceName, folder);
    lockPath_ = stem + ".lock";
    socketPath_ = stem + ".sock";
    // Never follow a link that someone else planted, and only trust a file of our own.
    lock_.Reset(::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat info {};
    if (!lock_.valid() || ::fstat(lock_.get(), &info) != 0 || info.st_uid != ::getuid()) {
        platform::Trace("instance: cannot use the lock file %s\n", lockPath_.c_str());
        lock_.Reset();
        return Role::kFailed;
    }
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
        lock_.Reset();
        return errno == EWOULDBLOCK ? Role::kLater : Role::kFailed;
    }
    if (!Listen()) {
        platform::Trace("instance: cannot listen on %s; later starts will not find this one\n",
                        socketPath_.c_str());
    }
    return Role::kFirst;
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

std::optional<SingleInstance::Request> SingleInstance::AcceptRequest() {
    if (!listener_.valid()) {
        return std::nullopt;
    }
    Request request{platform::UniqueFd(
                        ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)),
                    {}};
    if (!request.peer.valid()) {
        return std::nullopt;
    }
    if (!IsOwnUser(request.peer.get())) {
        platform::Trace("instance: request from another user (uid %ld) ignored\n",
                        PeerUid(request.peer.get()));
        return std::nullopt;
    }
    const auto deadline = platform::Deadline::After(kExchangeMs);
    char buffer[64];
    while (request.line.find('\n') == std::string::npos && request.line.size() < kMaxRequest &&
           platform::PollFor(request.peer.get(), POLLIN, deadline)) {
        const ssize_t count = ::recv(request.peer.get(), buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        request.line.append(buffer, static_cast<std::size_t>(count));
    }
    const std::size_t end = request.line.find('\n');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    request.line.resize(end);
    return request;
}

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

bool SingleInstance::AskFirstToShow() const {
    const platform::UniqueFd socket = ConnectToFirst();
    const std::string request = kShowRequest;
    return socket.valid() &&
           platform::SendAll(socket.get(), std::vector<uint8_t>(request.begin(), request.end()),
                             platform::Deadline::After(kExchangeMs));
}

std::optional<std::string> SingleInstance::Ask(const std::string& request) const {
    const platform::UniqueFd socket = ConnectToFirst();
    if (!socket.valid() ||
        !platform::SendAll(socket.get(), std::vector<uint8_t>(request.begin(), request.end()),
                           platform::Deadline::After(kExchangeMs))) {
        return std::nullopt;
    }
    // The first instance answers from its event loop, after a switch it may be carrying out.
    const auto deadline = platform::Deadline::After(kAnswerMs);
    std::string answer;
    char buffer[512];
    while (platform::PollFor(socket.get(), POLLIN, deadline)) {
        const ssize_t count = ::recv(socket.get(), buffer, sizeof buffer, 0);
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

void SingleInstance::Release() {
    if (listener_.valid()) {
        listener_.Reset();
        ::unlink(socketPath_.c_str());
    }
    lock_.Reset();
}
