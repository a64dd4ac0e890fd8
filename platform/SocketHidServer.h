#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/SocketHidProtocol.h"

// The device side of a socket HID device (see SocketHidProtocol.h): what the simulated
// hardware and tests use to offer a HID interface that the program's HID layer finds and
// opens like a hidraw node.
namespace platform {

struct SocketHidIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
    uint16_t bus = sockhid::kBusUsb;  // a Linux BUS_* value
    bool hasInterfaceNumber = false;  // a USB device with more than one interface
    uint8_t interfaceNumber = 0;
    uint8_t interfaceCount = 1;
    std::vector<uint8_t> reportDescriptor;
};

// Answers the requests of connected clients. Called on the server's own thread; the
// implementation locks what it shares. Each returns 0 or an errno value (EPIPE refuses a
// report the way a device stalls it).
class ISocketHidBehaviour {
public:
    virtual ~ISocketHidBehaviour() = default;
    virtual int OnSetFeature(const std::vector<uint8_t>& report) = 0;
    virtual int OnGetFeature(uint8_t reportId, uint16_t length, std::vector<uint8_t>& report) = 0;
    virtual int OnWrite(const std::vector<uint8_t>& report) = 0;
    // The last connection that wrote an output report has ended (closed by its client or
    // dropped by the server), and no other connected client has written: a device that holds
    // input on its writers' behalf, like the virtual device, releases it here. A writer that
    // leaves while another stays releases nothing, as a kernel device is closed only by its
    // last user.
    virtual void OnLastWriterGone() {}
};

class SocketHidServer {
public:
    SocketHidServer(std::string socketPath, SocketHidIdentity identity,
                    ISocketHidBehaviour& behaviour);
    ~SocketHidServer();  // Stop()
    SocketHidServer(const SocketHidServer&) = delete;
    SocketHidServer& operator=(const SocketHidServer&) = delete;

    // Creates the socket and serves it on a thread of its own; false when it cannot bind.
    bool Start();
    // Drops every client, removes the socket file and joins the thread: an unplugged device.
    // Not from a behaviour callback, which runs on that thread.
    void Stop();
    bool running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
