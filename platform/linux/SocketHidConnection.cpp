/*
 * Holds one Unix-socket connection to a socket HID device and exchanges framed requests with it.
 * Open connects and runs the info handshake, and the answer becomes the connection's fixed
 * identity. Exchange and Connected share a mutex and reconnect through EnsureConnected when the
 * last connection was dropped. They accept a new connection only from a device with the same
 * identity. The file also lists the socket files in a folder and reads one socket into the node
 * record the listing uses.
 */
#include "platform/linux/SocketHidConnection.h"

#include <poll.h>

#include <algorithm>
#include <filesystem>

#include "platform/FrameCodec.h"
#include "platform/linux/UnixSocket.h"

namespace platform {

bool SocketHidConnection::Handshake(UniqueFd& fd, const std::string& socketPath,
                                    SocketHidIdentity& identity) {
    fd = ConnectUnixSocket(socketPath);
    if (!fd.valid()) {
        return false;
    }
    // Sending the info request and reading its reply share one deadline of kSocketReplyTimeoutMs.
    const Deadline deadline = Deadline::After(kSocketReplyTimeoutMs);
    std::optional<std::vector<uint8_t>> body;
    if (SendAll(fd.get(), EncodeFrame(sockhid::EncodeInfoRequest()), deadline)) {
        body = ReceiveFrame(fd.get(), deadline);
    }
    std::optional<SocketHidIdentity> answered = body ? sockhid::DecodeInfo(*body) : std::nullopt;
    if (!answered) {
        // The descriptor is reset on failure so that no caller keeps a connected socket whose
        // handshake failed.
        fd.Reset();
        return false;
    }
    identity = std::move(*answered);
    return true;
}

std::unique_ptr<SocketHidConnection> SocketHidConnection::Open(const std::string& socketPath) {
    UniqueFd fd;
    SocketHidIdentity identity;
    if (!Handshake(fd, socketPath, identity)) {
        return nullptr;
    }
    std::unique_ptr<SocketHidConnection> connection(
        new SocketHidConnection(socketPath, std::move(fd)));
    connection->identity_ = std::move(identity);
    return connection;
}

// Only the same device may take over: another one at that path is not what was opened.
bool SocketHidConnection::EnsureConnected() {
    if (fd_.valid()) {
        return true;
    }
    UniqueFd fd;
    SocketHidIdentity identity;
    // Vendor, product and the whole report descriptor must match, but the version number is not
    // compared. Example: another device on the same socket path with a different product id makes
    // every later call fail instead of reaching it.
    if (!Handshake(fd, socketPath_, identity) || identity.vendorId != identity_.vendorId ||
        identity.productId != identity_.productId ||
        identity.reportDescriptor != identity_.reportDescriptor) {
        return false;
    }
    fd_ = std::move(fd);
    return true;
}

std::optional<sockhid::Reply> SocketHidConnection::Exchange(const std::vector<uint8_t>& request,
                                                            int timeoutMs) {
    std::lock_guard lock(mutex_);
    if (request.size() > kMaxFrameBody || !EnsureConnected()) {
        return std::nullopt;  // the device would drop a connection that sent an over-long frame
    }
    // The deadline starts after any reconnect, so a handshake does not use up the request's time.
    const Deadline deadline = Deadline::After(timeoutMs);
    std::optional<sockhid::Reply> reply;
    if (SendAll(fd_.get(), EncodeFrame(request), deadline)) {
        const std::optional<std::vector<uint8_t>> body = ReceiveFrame(fd_.get(), deadline);
        reply = body ? sockhid::DecodeReply(*body) : std::nullopt;
    }
    if (!reply) {
        fd_.Reset();  // a late reply would answer the next request
    }
    return reply;
}

bool SocketHidConnection::Connected() {
    std::lock_guard lock(mutex_);
    if (fd_.valid()) {
        // Between requests the device has nothing to say: readable means it hung up.
        pollfd entry{fd_.get(), POLLIN, 0};
        // A poll error also counts as a hang-up and drops the descriptor; EnsureConnected then
        // decides whether the device is reachable again.
        if (::poll(&entry, 1, 0) != 0) {
            fd_.Reset();
        }
    }
    return EnsureConnected();
}

std::vector<std::string> ListSocketFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // An iterator error ends the walk quietly, so a missing folder gives an empty list.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // Both the .sock name and the socket file type must match, so a regular file named x.sock
        // is skipped.
        if (it->path().extension() == ".sock" && it->is_socket(error)) {
            files.push_back(it->path().string());
        }
    }
    // Sorting gives every listing the same order for the same files.
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<HidNodeInfo> ReadSocketNode(const std::string& socketPath) {
    // The connection serves only to read the identity, and it closes when this function returns.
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
    // A device with a single interface gets no interface number, so its paths carry no &mi_ part.
    if (identity.hasInterfaceNumber && identity.interfaceCount > 1) {
        info.interfaceNumber = identity.interfaceNumber;
    }
    info.reportDescriptor = identity.reportDescriptor;
    return info;
}

}  // namespace platform
