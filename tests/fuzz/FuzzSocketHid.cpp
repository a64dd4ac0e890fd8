// A socket HID device (the keyboard's control collection, another collection, or the virtual
// output device) fed any stream of frames by a client: one well-formed reply per request until
// the device drops the client, and every key the virtual device holds let go when its writer
// goes.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "driver/core/VirtualOutput.h"
#include "platform/FrameCodec.h"
#include "platform/SocketHidAnswer.h"
#include "platform/SocketHidMessages.h"
#include "platform/SocketHidProtocol.h"
#include "sim/KeyboardControl.h"
#include "sim/SimLog.h"
#include "sim/VirtualDevice.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

platform::SocketHidIdentity Identity() {
    platform::SocketHidIdentity identity;
    identity.vendorId = 0x1A2C;
    identity.productId = 0x0E24;
    identity.hasInterfaceNumber = true;
    identity.interfaceNumber = 1;
    identity.interfaceCount = 2;
    identity.reportDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xC0};
    return identity;
}

bool SameIdentity(const platform::SocketHidIdentity& a, const platform::SocketHidIdentity& b) {
    return std::tie(a.vendorId, a.productId, a.versionNumber, a.bus, a.hasInterfaceNumber,
                    a.interfaceNumber, a.interfaceCount, a.reportDescriptor) ==
           std::tie(b.vendorId, b.productId, b.versionNumber, b.bus, b.hasInterfaceNumber,
                    b.interfaceNumber, b.interfaceCount, b.reportDescriptor);
}

// What the system sees of the virtual device: the events of its reports, held keys kept.
class HeldInput {
public:
    void Write(const Bytes& report) {
        std::vector<drivercore::InputEvent> events;
        state_.Apply(report, events);
        Track(events);
    }
    void WriterGone() {
        std::vector<drivercore::InputEvent> events;
        state_.ReleaseAll(events);
        Track(events);
        FUZZ_CHECK(held_.empty());
    }

private:
    void Track(const std::vector<drivercore::InputEvent>& events) {
        for (const drivercore::InputEvent& event : events) {
            if (event.kind == drivercore::InputEvent::Kind::kMotion) {
                continue;
            }
            const auto key = std::make_pair(static_cast<int>(event.kind), event.usage);
            // A key goes down only when up, and comes up only when down.
            FUZZ_CHECK(event.down ? held_.insert(key).second : held_.erase(key) == 1);
        }
    }
    drivercore::VirtualOutputState state_;
    std::set<std::pair<int, uint32_t>> held_;
};

void CheckReply(const Bytes& request, const Bytes& reply, const platform::SocketHidIdentity& id) {
    FUZZ_CHECK(reply.size() <= platform::kMaxFrameBody);
    if (request[0] == sockhid::kInfoRequest) {
        const auto info = sockhid::DecodeInfo(reply);
        FUZZ_CHECK(info && SameIdentity(*info, id));
        return;
    }
    const auto decoded = sockhid::DecodeReply(reply);
    FUZZ_CHECK(decoded);
    FUZZ_CHECK(sockhid::EncodeReply(decoded->status, decoded->payload) == reply);
    if (request[0] == sockhid::kGetFeature && decoded->status == 0) {
        const std::size_t wanted = request[2] | request[3] << 8;
        FUZZ_CHECK(decoded->payload.size() <= wanted);
    } else if (request[0] == sockhid::kWrite && decoded->status == 0) {
        platform::BodyReader taken(decoded->payload);
        FUZZ_CHECK(taken.U32() == request.size() - 1 && taken.ok() && taken.remaining() == 0);
    } else if (request[0] != sockhid::kGetFeature) {
        FUZZ_CHECK(decoded->payload.empty());
    }
}

std::unique_ptr<platform::ISocketHidBehaviour> Device(uint8_t choice, sim::SimLog& log) {
    switch (choice % 3) {
        case 0:
            return std::make_unique<sim::KeyboardControl>(log, 1, [] {});
        case 1:
            return std::make_unique<sim::RefusingInterface>(log, 0);
        default:
            return std::make_unique<sim::VirtualDevice>(log);
    }
}

}  // namespace

// Input: the device to talk to, then the client's byte stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    if (size == 0) {
        return 0;
    }
    sim::SimLog log;
    const std::unique_ptr<platform::ISocketHidBehaviour> device = Device(data[0], log);
    const platform::SocketHidIdentity identity = Identity();
    HeldInput system;
    bool wrote = false;

    platform::FrameReader reader;
    reader.Append(data + 1, size - 1);
    while (std::optional<Bytes> request = reader.Next()) {
        const std::optional<Bytes> reply =
            platform::AnswerSocketHidRequest(*request, identity, *device);
        if (!reply) {
            break;  // the device drops a client that breaks the protocol
        }
        CheckReply(*request, *reply, identity);
        if ((*request)[0] == sockhid::kWrite && sockhid::DecodeReply(*reply)->status == 0) {
            wrote = true;
            system.Write(Bytes(request->begin() + 1, request->end()));
        }
    }
    if (wrote) {
        device->OnLastWriterGone();
        system.WriterGone();
    }
    // The client side reads any body the device sends without harm.
    const Bytes body(data + 1, data + size);
    if (const auto info = sockhid::DecodeInfo(body)) {
        FUZZ_CHECK(sockhid::DecodeInfo(sockhid::EncodeInfo(*info)));
    }
    return 0;
}
