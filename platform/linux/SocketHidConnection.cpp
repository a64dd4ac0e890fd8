#include "platform/linux/SocketHidConnection.h"

#include <poll.h>

#include <algorithm>
#include <filesystem>

#include "platform/FrameCodec.h"
#include "platform/linux/UnixSocket.h"

namespace platform {

std::unique_ptr<SocketHidConnection> SocketHidConnection::Open(const std::string& socketPath) {
    UniqueFd fd = ConnectUnixSocket(socketPath);
    if (!fd.valid()) {
        return nullptr;
    }
    std::unique_ptr<SocketHidConnection> connection(new SocketHidConnection(std::move(fd)));
    const Deadline deadline = Deadline::After(kSocketReplyTimeoutMs);
    if (!SendAll(connection->fd_.get(), EncodeFrame(sockhid::EncodeInfoRequest()), deadline)) {
        return nullptr;
    }
    const std::optional<std::vector<uint8_t>> body = ReceiveFrame(connection->fd_.get(), deadline);
    std::optional<SocketHidIdentity> identity = body ? sockhid::DecodeInfo(*body) : std::nullopt;
    if (!identity) {
        return nullptr;
    }
    connection->identity_ = std::move(*identity);
    return connection;
}

std::optional<sockhid::Reply> SocketHidConnection::Exchange(const std::vector<uint8_t>& request,
                                                            int timeoutMs) {
    std::lock_guard lock(mutex_);
    if (!fd_.valid() || request.size() > kMaxFrameBody) {
        return std::nullopt;  // the device would drop a connection that sent an over-long frame
    }
    const Deadline deadline = Deadline::After(timeoutMs);
    std::optional<sockhid::Reply> reply;
    if (SendAll(fd_.get(), EncodeFrame(request), deadline)) {
        const std::optional<std::vector<uint8_t>> body = ReceiveFrame(fd_.get(), deadline);
        reply = body ? sockhid::DecodeReply(*body) : std::nullopt;
    }
    if (!reply) {
        fd_.Reset();
    }
    return reply;
}

bool SocketHidConnection::Connected() {
    std::lock_guard lock(mutex_);
    if (!fd_.valid()) {
        return false;
    }
    // Between requests the device has nothing to say: readable means it hung up.
    pollfd entry{fd_.get(), POLLIN, 0};
    if (::poll(&entry, 1, 0) != 0) {
        fd_.Reset();
    }
    return fd_.valid();
}

std::vector<std::string> ListSocketFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() == ".sock" && it->is_socket(error)) {
            files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<HidNodeInfo> ReadSocketNode(const std::string& socketPath) {
    const std::unique_ptr<SocketHidConnection> connection = SocketHidConnection::Open(socketPath);
    if (!connection) {
        return std::nullopt;
    }
    const SocketHidIdentity& identity = connection->identity();
    HidNodeInfo info;
    info.node = kSocketNodePrefix + socketPath;
    info.bus = identity.bus;
    info.vendorId = identity.vendorId;
    info.productId = identity.productId;
    info.versionNumber = identity.versionNumber;
    if (identity.hasInterfaceNumber && identity.interfaceCount > 1) {
        info.interfaceNumber = identity.interfaceNumber;
    }
    info.reportDescriptor = identity.reportDescriptor;
    return info;
}

}  // namespace platform
