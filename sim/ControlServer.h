#pragma once

#include <map>
#include <string>

#include "driver/core/UnixServer.h"
#include "sim/ControlCommands.h"

namespace sim {

using drivercore::ConnectionId;
using drivercore::EventLoop;
using drivercore::IConnectionHandler;
using drivercore::UnixServer;

// The control socket: one command per line in, its answer lines out. A line longer than
// kMaxLine is not a command anybody typed: the connection is dropped.
class ControlServer : private IConnectionHandler {
public:
    static constexpr std::size_t kMaxLine = 4096;

    ControlServer(EventLoop& loop, ISimControl& sim) : server_(loop, *this), sim_(sim) {}
    ~ControlServer() { server_.Close(); }

    bool Listen(const std::string& path) { return server_.Listen(path); }
    void Close() { server_.Close(); }

private:
    void OnOpened(ConnectionId id) override { partial_[id]; }
    void OnData(ConnectionId id, const uint8_t* data, std::size_t length) override;
    void OnClosed(ConnectionId id) override { partial_.erase(id); }

    UnixServer server_;
    ISimControl& sim_;
    std::map<ConnectionId, std::string> partial_;
};

}  // namespace sim
