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
// at a time, each followed by its reply. A request that fails (the device hung up, or did not
// answer in time) leaves the stream out of step, so the connection is dropped; the next call
// connects again, so a device that stalled once is not lost for the rest of the process.
class SocketHidConnection {
public:
    // Connects and reads the device's information; nullptr when nobody answers properly.
    static std::unique_ptr<SocketHidConnection> Open(const std::string& socketPath);

    const SocketHidIdentity& identity() const { return identity_; }

    // One request and its reply (negative timeout: no limit), on a fresh connection when the
    // last one was dropped. A failure drops the connection.
    std::optional<sockhid::Reply> Exchange(const std::vector<uint8_t>& request, int timeoutMs);

    // False when the device hung up and cannot be reached again.
    bool Connected();

private:
    SocketHidConnection(std::string socketPath, UniqueFd fd)
        : socketPath_(std::move(socketPath)), fd_(std::move(fd)) {}

    // Connects and reads the device's information; false when nobody answers properly.
    static bool Handshake(UniqueFd& fd, const std::string& socketPath,
                          SocketHidIdentity& identity);
    // A connection, made afresh when there is none (mutex_ held).
    bool EnsureConnected();

    const std::string socketPath_;
    std::mutex mutex_;
    UniqueFd fd_;
    SocketHidIdentity identity_;
};

// The socket files in `folder` ("*.sock"), sorted by name.
std::vector<std::string> ListSocketFiles(const std::string& folder);

// A socket device as the listing sees it; nullopt when it does not answer.
std::optional<HidNodeInfo> ReadSocketNode(const std::string& socketPath);

}  // namespace platform
