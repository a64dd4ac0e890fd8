#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/SocketHidMessages.h"
#include "platform/SocketHidServer.h"
#include "platform/linux/HidNodeInfo.h"
#include "platform/linux/UniqueFd.h"

namespace platform {

// How long the program waits for a socket HID device's reply before it takes the device
// for gone: long enough for a busy simulator, short enough never to wedge a caller.
constexpr int kSocketReplyTimeoutMs = 3000;

// The program's connection to one socket HID device. Requests from several threads go one
// at a time, each followed by its reply.
class SocketHidConnection {
public:
    // Connects and reads the device's information; nullptr when nobody answers properly.
    static std::unique_ptr<SocketHidConnection> Open(const std::string& socketPath);

    const SocketHidIdentity& identity() const { return identity_; }

    // One request and its reply (negative timeout: no limit). A failure leaves the stream
    // out of step with the device, so it ends the connection: every later call fails too.
    std::optional<sockhid::Reply> Exchange(const std::vector<uint8_t>& request, int timeoutMs);

    // False once the device hung up or the connection ended.
    bool Connected();

private:
    explicit SocketHidConnection(UniqueFd fd) : fd_(std::move(fd)) {}

    std::mutex mutex_;
    UniqueFd fd_;
    SocketHidIdentity identity_;
};

// The socket files in `folder` ("*.sock"), sorted by name.
std::vector<std::string> ListSocketFiles(const std::string& folder);

// A socket device as the listing sees it; nullopt when it does not answer.
std::optional<HidNodeInfo> ReadSocketNode(const std::string& socketPath);

}  // namespace platform
