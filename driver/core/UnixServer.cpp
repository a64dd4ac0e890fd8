#include "driver/core/UnixServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Trace.h"
#include "platform/linux/UnixSocket.h"

namespace drivercore {
namespace {

bool InSupplementaryGroup(int fd, gid_t group) {
    gid_t groups[256];
    socklen_t size = sizeof groups;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups, &size) != 0) {
        return false;
    }
    const gid_t* const begin = groups;
    const gid_t* const end = groups + size / sizeof(gid_t);
    return std::find(begin, end, group) != end;
}

}  // namespace

UnixServer::~UnixServer() {
    Close();
}

// Listens under a temporary name and renames it into place, so the socket file appears only
// once it accepts and already has its mode: nobody ever connects to a wider-open socket.
bool UnixServer::Listen(const std::string& path) {
    const std::string temporary = path + ".starting";
    unlink(temporary.c_str());
    platform::UniqueFd fd = platform::ListenUnixSocket(temporary);
    const bool owned = !access_.group || chown(temporary.c_str(), 0, *access_.group) == 0;
    if (!fd.valid() || !owned || chmod(temporary.c_str(), access_.group ? 0660 : 0600) != 0 ||
        rename(temporary.c_str(), path.c_str()) != 0) {
        platform::Trace("%s: cannot listen on %s: %s\n", program_invocation_short_name,
                        path.c_str(), std::strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    listenFd_ = std::move(fd);
    path_ = path;
    loop_.Watch(listenFd_.get(), POLLIN, [this](short) { Accept(); });
    return true;
}

void UnixServer::DropAll() {
    while (!connections_.empty()) {
        Drop(connections_.begin()->first);
    }
}

void UnixServer::Close() {
    DropAll();
    if (listenFd_.valid()) {
        loop_.Unwatch(listenFd_.get());
        listenFd_.Reset();
        unlink(path_.c_str());
    }
}

bool UnixServer::PeerAllowed(int fd) const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    if (credentials.uid == 0) {
        return true;
    }
    if (!access_.group) {
        return credentials.uid == getuid();
    }
    return credentials.gid == *access_.group || InSupplementaryGroup(fd, *access_.group);
}

// The pending connection keeps the listener readable: watching it now would spin the loop.
void UnixServer::PauseAccepting() {
    const int listener = listenFd_.get();
    loop_.Unwatch(listener);
    loop_.After(kAcceptPause, [this, listener] {
        if (listenFd_.get() == listener) {
            loop_.Watch(listener, POLLIN, [this](short) { Accept(); });
        }
    });
}

void UnixServer::Accept() {
    const int fd = accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        if (platform::OutOfDescriptors(errno)) {
            PauseAccepting();
        }
        return;
    }
    if (connections_.size() >= kMaxConnections || !PeerAllowed(fd)) {
        platform::Trace("%s: refused a connection on %s\n", program_invocation_short_name,
                        path_.c_str());
        close(fd);
        return;
    }
    const ConnectionId id = nextId_++;
    connections_[id] = Connection{fd, {}};
    loop_.Watch(fd, POLLIN, [this, id](short revents) { OnReadable(id, revents); });
    handler_.OnOpened(id);
}

void UnixServer::OnReadable(ConnectionId id, short revents) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) {
        return;
    }
    if (revents & POLLOUT) {
        Flush(id);
    }
    if (!(revents & (POLLIN | POLLHUP | POLLERR))) {
        return;
    }
    uint8_t buffer[16 * 1024];
    const ssize_t got = recv(it->second.fd, buffer, sizeof buffer, 0);
    if (got > 0) {
        handler_.OnData(id, buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        Drop(id);
    }
}

void UnixServer::Send(ConnectionId id, const std::vector<uint8_t>& bytes) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) {
        return;
    }
    auto& unsent = it->second.unsent;
    if (unsent.size() + bytes.size() > kMaxUnsentBytes) {
        loop_.Post([this, id] { Drop(id); });
        return;
    }
    unsent.insert(unsent.end(), bytes.begin(), bytes.end());
    if (!holdingSends_) {
        Flush(id);
    }
}

void UnixServer::ReleaseSends() {
    holdingSends_ = false;
    for (const auto& [id, connection] : connections_) {
        if (!connection.unsent.empty()) {
            Flush(id);
        }
    }
}

void UnixServer::Flush(ConnectionId id) {
    Connection& connection = connections_.at(id);
    while (!connection.unsent.empty()) {
        const ssize_t sent =
            send(connection.fd, connection.unsent.data(), connection.unsent.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            break;  // full (or failing: the read side notices the hang-up)
        }
        connection.unsent.erase(connection.unsent.begin(), connection.unsent.begin() + sent);
    }
    loop_.SetEvents(connection.fd, connection.unsent.empty() ? POLLIN : POLLIN | POLLOUT);
}

void UnixServer::Drop(ConnectionId id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) {
        return;
    }
    loop_.Unwatch(it->second.fd);
    close(it->second.fd);
    connections_.erase(it);
    handler_.OnClosed(id);
}

}  // namespace drivercore
