/*
 * Wraps Unix stream sockets: connecting, listening, telling a stale socket file from a live one,
 * and moving bytes before a Deadline. Every socket is made non-blocking and close-on-exec, so each
 * wait goes through PollFor, which asks the Deadline for the time left on each call. SendAll and
 * ReceiveFrame share one Deadline across all their waits. A frame is a four-byte header, decoded
 * by BodyReader into a body length, followed by that many bytes.
 */
#include "platform/linux/UnixSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "platform/FrameCodec.h"

namespace platform {
namespace {

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The copy below includes the terminating NUL, so the path must be at least one byte shorter
    // than sun_path; an empty path is refused too.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

UniqueFd NewSocket() {
    return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

// A Unix socket connects at once or not at all. On failure `error` holds the reason.
UniqueFd Connect(const std::string& path, int& error) {
    sockaddr_un address;
    UniqueFd fd = NewSocket();
    // Preset so that a failed socket() or an unusable path reports EINVAL; only a failed connect()
    // overwrites it with errno.
    error = EINVAL;
    if (!fd.valid() || !MakeAddress(path, address)) {
        return {};
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        return {};
    }
    return fd;
}

bool ReadExactly(int fd, uint8_t* data, std::size_t length, const Deadline& deadline) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::recv(fd, data + done, length - done, 0);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            // A zero read means the peer closed, even partway through the requested length.
            return false;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN || !PollFor(fd, POLLIN, deadline)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Deadline Deadline::After(int timeoutMs) {
    Deadline deadline;
    // A negative timeout leaves end_ empty, which RemainingMs turns into -1, a poll without limit.
    if (timeoutMs >= 0) {
        deadline.end_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    return deadline;
}

int Deadline::RemainingMs() const {
    if (!end_) {
        return -1;
    }
    // Rounded up, so 0.3 ms left becomes 1 and poll still waits instead of returning at once; once
    // the end has passed the result is 0.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*end_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool PollFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, deadline.RemainingMs());
        if (ready > 0) {
            // An error or hang-up is reported as ready: the next call on the fd tells which.
            return true;
        }
        // EINTR loops and asks the deadline again, so an interrupted wait does not start the full
        // timeout over.
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

UniqueFd ConnectUnixSocket(const std::string& path) {
    int ignored = 0;
    return Connect(path, ignored);
}

bool IsStaleSocket(const std::string& path) {
    struct stat status;
    int error = 0;
    // lstat does not follow a symlink, so a link to a socket does not count. A successful connect
    // proves a listener, and that test connection closes at once.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
        Connect(path, error).valid()) {
        return false;
    }
    // Only a refusal proves nobody is there: a full backlog (EAGAIN) is a busy live server.
    return error == ECONNREFUSED;
}

UniqueFd ListenUnixSocket(const std::string& path) {
    sockaddr_un address;
    UniqueFd fd = NewSocket();
    if (!fd.valid() || !MakeAddress(path, address)) {
        return {};
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    if (::listen(fd.get(), SOMAXCONN) != 0) {
        ::unlink(path.c_str());
        return {};
    }
    return fd;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes, const Deadline& deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent >= 0) {
            done += static_cast<std::size_t>(sent);
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN || !PollFor(fd, POLLOUT, deadline)) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<uint8_t>> ReceiveFrame(int fd, const Deadline& deadline) {
    uint8_t header[4];
    if (!ReadExactly(fd, header, sizeof header, deadline)) {
        return std::nullopt;
    }
    const uint32_t length = BodyReader(header, sizeof header).U32();
    // Checked before allocating, so a header cannot size the body buffer past kMaxFrameBody.
    if (length > kMaxFrameBody) {
        return std::nullopt;
    }
    std::vector<uint8_t> body(length);
    if (!ReadExactly(fd, body.data(), body.size(), deadline)) {
        return std::nullopt;
    }
    return body;
}

}  // namespace platform

namespace platform {

bool PeerIsUserOrRoot(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    // Uses the peer credentials the kernel gives for the connection; any user other than this
    // process's own or root is refused.
    return credentials.uid == ::getuid() || credentials.uid == 0;
}

bool OutOfDescriptors(int acceptErrno) {
    return acceptErrno == EMFILE || acceptErrno == ENFILE || acceptErrno == ENOBUFS ||
           acceptErrno == ENOMEM;
}

}  // namespace platform
