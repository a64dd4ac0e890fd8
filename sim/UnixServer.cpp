/*
 * Serves one listening Unix stream socket from the event loop. It accepts only peers running as
 * the same user or as root, and keeps each connection under a rising id with its own buffer of
 * unsent bytes. Incoming data, opens and closes go to handler_. Send appends to the buffer and
 * flushes as much as the socket takes. POLLOUT is watched only while bytes are still waiting, and
 * Flush clears it again.
 */
#include "sim/UnixServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Trace.h"

namespace sim {

UnixServer::~UnixServer() {
    Close();
}

// The path has to fit in sun_path together with its terminating NUL, so a path as long as sun_path
// is rejected.
bool UnixServer::Listen(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    // This removes a socket file left by an earlier run; without it bind fails because the path
    // exists.
    unlink(path.c_str());
    // Bound but not yet listening, nobody can connect: the mode is set before anyone could.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0) {
        platform::Trace("vhidsim: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        close(fd);
        unlink(path.c_str());
        return false;
    }
    listenFd_ = fd;
    path_ = path;
    loop_.Watch(fd, POLLIN, [this](short) { Accept(); });
    return true;
}

// Drop erases the connection and calls OnClosed, so the loop shrinks the map each pass and the
// handler hears of every connection.
void UnixServer::Close() {
    while (!connections_.empty()) {
        Drop(connections_.begin()->first);
    }
    if (listenFd_ >= 0) {
        loop_.Unwatch(listenFd_);
        close(listenFd_);
        unlink(path_.c_str());
        listenFd_ = -1;
    }
}

// Any failure to read the peer's credentials refuses the peer.
bool UnixServer::PeerAllowed(int fd) const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    return credentials.uid == getuid() || credentials.uid == 0;
}

void UnixServer::Accept() {
    // An accept failure, such as EAGAIN on this non-blocking socket, is ignored; the next
    // readiness event retries.
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return;
    }
    if (connections_.size() >= kMaxConnections || !PeerAllowed(fd)) {
        platform::Trace("vhidsim: refused a connection on %s\n", path_.c_str());
        close(fd);
        return;
    }
    // Ids only grow, so a callback still queued for a dropped connection finds no entry instead of
    // reaching a newer one.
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
    // A write-readiness event flushes first. Without read, hang-up or error bits, there is nothing
    // to receive.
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
    // Past the cap the connection is dropped later on the loop, not here, so it is not destroyed
    // while the caller is still handling it.
    if (unsent.size() + bytes.size() > kMaxUnsentBytes) {
        loop_.Post([this, id] { Drop(id); });
        return;
    }
    unsent.insert(unsent.end(), bytes.begin(), bytes.end());
    Flush(id);
}

// at() expects the id to exist; both callers look it up first.
void UnixServer::Flush(ConnectionId id) {
    Connection& connection = connections_.at(id);
    while (!connection.unsent.empty()) {
        const ssize_t sent =
            send(connection.fd, connection.unsent.data(), connection.unsent.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            break;  // full (or failing: the read side notices the hang-up)
        }
        // A partial send removes only the bytes that went out, and the rest stay queued in order.
        connection.unsent.erase(connection.unsent.begin(), connection.unsent.begin() + sent);
    }
    loop_.SetEvents(connection.fd, connection.unsent.empty() ? POLLIN : POLLIN | POLLOUT);
}

// OnClosed comes after the erase, so the handler can no longer send to that id.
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

}  // namespace sim
