#include "platform/linux/SocketHidHandle.h"

#include <algorithm>

#include "platform/FrameCodec.h"
#include "platform/HidReportDescriptor.h"
#include "platform/linux/SocketHidConnection.h"
#include "platform/linux/UnixSocket.h"

namespace platform {
namespace {

class SocketHidHandle : public IHidHandle {
public:
    SocketHidHandle(std::unique_ptr<SocketHidConnection> connection, const HidCaps& caps)
        : connection_(std::move(connection)), caps_(caps) {}

    bool GetAttributes(HidAttributes& attributes) override {
        if (!connection_->Connected()) {
            return false;
        }
        const SocketHidIdentity& identity = connection_->identity();
        attributes = {identity.vendorId, identity.productId, identity.versionNumber};
        return true;
    }

    bool GetCaps(HidCaps& caps) override {
        if (!connection_->Connected()) {
            return false;
        }
        caps = caps_;
        return true;
    }

    // A write that failed is tried once more on a fresh connection, within the same limit: a
    // device that came back since the last report takes it then, while one that does not read
    // costs the caller the limit once, not twice. Output reports carry whole states, so a
    // report that arrives twice does no harm.
    int Write(const uint8_t* data, std::size_t length, int timeoutMs) override {
        if (data == nullptr || length == 0) {
            return -1;
        }
        const Deadline deadline = Deadline::After(timeoutMs);
        const auto request = sockhid::EncodeWrite(data, length);
        auto reply = connection_->Exchange(request, timeoutMs);
        if (!reply && deadline.RemainingMs() != 0) {
            reply = connection_->Exchange(request, deadline.RemainingMs());
        }
        if (!reply || reply->status != 0) {
            return -1;
        }
        BodyReader reader(reply->payload);
        const uint32_t taken = reader.U32();
        return reader.ok() ? static_cast<int>(std::min<std::size_t>(taken, length)) : -1;
    }

    bool GetFeature(uint8_t* data, std::size_t length) override {
        if (data == nullptr || length == 0 || length > 0xFFFF) {
            return false;
        }
        const auto request = sockhid::EncodeGetFeature(data[0], static_cast<uint16_t>(length));
        const auto reply = connection_->Exchange(request, kSocketReplyTimeoutMs);
        if (!reply || reply->status != 0 || reply->payload.empty()) {
            return false;
        }
        // A shorter report leaves the rest of the caller's buffer zero, not stale.
        const std::size_t copied = std::min(length, reply->payload.size());
        std::copy_n(reply->payload.begin(), copied, data);
        std::fill(data + copied, data + length, uint8_t{0});
        return true;
    }

    bool SetFeature(const uint8_t* data, std::size_t length) override {
        if (data == nullptr || length == 0) {
            return false;
        }
        const auto reply =
            connection_->Exchange(sockhid::EncodeSetFeature(data, length), kSocketReplyTimeoutMs);
        return reply && reply->status == 0;
    }

private:
    const std::unique_ptr<SocketHidConnection> connection_;
    const HidCaps caps_;
};

}  // namespace

std::unique_ptr<IHidHandle> OpenSocketHid(const std::string& socketPath, std::size_t collection) {
    std::unique_ptr<SocketHidConnection> connection = SocketHidConnection::Open(socketPath);
    if (!connection) {
        return nullptr;
    }
    const std::optional<HidCaps> caps =
        TopLevelCollectionCaps(connection->identity().reportDescriptor, collection);
    if (!caps) {
        return nullptr;
    }
    return std::make_unique<SocketHidHandle>(std::move(connection), *caps);
}

}  // namespace platform
