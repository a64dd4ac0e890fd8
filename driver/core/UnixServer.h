#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/core/EventLoop.h"
#include "platform/linux/UniqueFd.h"

namespace drivercore {

using ConnectionId = uint64_t;

class IConnectionHandler {
public:
    virtual ~IConnectionHandler() = default;
    virtual void OnOpened(ConnectionId id) = 0;
    virtual void OnData(ConnectionId id, const uint8_t* data, std::size_t length) = 0;
    virtual void OnClosed(ConnectionId id) = 0;
};

// Who may connect. By default the socket has mode 0600 and takes peers of the server's own user
// or root. With a group it has mode 0660, belongs to that group, and takes root or members of
// the group (by primary or supplementary group), as the daemons run by root do.
struct SocketAccess {
    std::optional<gid_t> group;
};

// A listening Unix stream socket on the loop that takes only the peers its access allows:
// what passes through the driver sockets are keystrokes. Writes are buffered
// and never block the loop; a peer that stops reading is dropped.
class UnixServer {
public:
    static constexpr std::size_t kMaxConnections = 32;
    static constexpr std::size_t kMaxUnsentBytes = 1 << 20;
    // How long accepting rests when the process is out of descriptors.
    static constexpr std::chrono::milliseconds kAcceptPause{100};

    UnixServer(EventLoop& loop, IConnectionHandler& handler, SocketAccess access = {})
        : loop_(loop), handler_(handler), access_(access) {}
    ~UnixServer();  // Close()
    UnixServer(const UnixServer&) = delete;
    UnixServer& operator=(const UnixServer&) = delete;

    // Replaces a stale socket file left by a dead owner (the caller holds the folder's lock).
    bool Listen(const std::string& path);
    // Drops every connection (OnClosed for each) and removes the socket file.
    void Close();
    // Drops every connection (OnClosed for each) and goes on listening.
    void DropAll();

    // Queues bytes to a connection. A connection over kMaxUnsentBytes is dropped later, on
    // the loop, never from inside the caller.
    void Send(ConnectionId id, const std::vector<uint8_t>& bytes);
    // While held, Send only queues; releasing sends what queued. The filter holds its reports
    // while it hands a key to the system, so that the key is not kept waiting behind them.
    void HoldSends() { holdingSends_ = true; }
    void ReleaseSends();
    // Closes a connection now and tells the handler.
    void Drop(ConnectionId id);

private:
    struct Connection {
        int fd;
        std::vector<uint8_t> unsent;
    };
    void Accept();
    void PauseAccepting();
    bool PeerAllowed(int fd) const;
    void OnReadable(ConnectionId id, short revents);
    void Flush(ConnectionId id);

    EventLoop& loop_;
    IConnectionHandler& handler_;
    const SocketAccess access_;
    platform::UniqueFd listenFd_;
    std::string path_;
    ConnectionId nextId_ = 1;
    std::map<ConnectionId, Connection> connections_;
    bool holdingSends_ = false;
};

}  // namespace drivercore
