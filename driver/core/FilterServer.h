#pragma once

#include <map>
#include <string>

#include "driver/core/FilterDriver.h"
#include "driver/core/UnixServer.h"
#include "platform/FrameCodec.h"

namespace drivercore {

// The filter driver's control socket: frames in, requests and cancels to the driver, answers
// out. A peer that breaks the framing or sends a frame of an unknown kind is dropped, which
// to the driver is a client that went away.
class FilterServer : private IConnectionHandler, private IFilterAnswers {
public:
    FilterServer(EventLoop& loop, IFilterTrace& trace, SocketAccess access = {})
        : loop_(loop), server_(loop, *this, access), driver_(*this, trace) {}
    ~FilterServer() { server_.Close(); }

    bool Listen(const std::string& path) { return server_.Listen(path); }
    void Close() { server_.Close(); }
    // Ends every client's connection, as a driver that went away and came back.
    void DropClients() { server_.DropAll(); }
    // Key reports and answers made meanwhile are built and sent only when released (see
    // FilterDriver::HoldReports and UnixServer::HoldSends), in their order.
    void HoldAnswers() {
        server_.HoldSends();
        driver_.HoldReports();
    }
    void ReleaseAnswers() {
        driver_.ReleaseReports();
        server_.ReleaseSends();
    }
    FilterDriver& driver() { return driver_; }
    const FilterDriver& driver() const { return driver_; }

private:
    void OnOpened(ConnectionId id) override;
    void OnData(ConnectionId id, const uint8_t* data, std::size_t length) override;
    void OnClosed(ConnectionId id) override;
    void Answer(ClientId client, uint32_t requestId, filterproto::Status status,
                const std::vector<uint8_t>& output) override;
    void Disconnect(ClientId client) override;
    bool Dispatch(ConnectionId id, const std::vector<uint8_t>& body);

    EventLoop& loop_;
    UnixServer server_;
    FilterDriver driver_;
    std::map<ConnectionId, platform::FrameReader> readers_;
};

}  // namespace drivercore
