/*
 * Turns one request body into a reply body, with the kind byte picking the handler. Malformed
 * framing yields nullopt so the caller drops the client, while a well-formed but unusable request
 * gets an error status reply instead. Feature reads and output writes go through small helpers
 * that bound and trim the report.
 */
#include "platform/SocketHidAnswer.h"

#include <cerrno>

#include "platform/FrameCodec.h"
#include "platform/SocketHidMessages.h"
#include "platform/SocketHidProtocol.h"

namespace platform {
namespace {

using sockhid::EncodeReply;

// Room for the reply's kind and status bytes inside one frame.
constexpr std::size_t kMaxReportInReply = kMaxFrameBody - 2;

// The status travels as one byte: anything that does not fit must not read as success.
std::vector<uint8_t> Status(int status) {
    // A status of 256 would cast to 0 and read as success, so it goes out as EIO, as does any
    // negative value.
    const bool fits = status >= 0 && status <= 0xFF;
    return EncodeReply(static_cast<uint8_t>(fits ? status : EIO), {});
}

std::optional<std::vector<uint8_t>> AnswerGetFeature(BodyReader& reader,
                                                     ISocketHidBehaviour& behaviour) {
    const uint8_t reportId = reader.U8();
    const uint16_t length = reader.U16();
    // The body after the kind must be exactly the id byte and the u16 length; missing or extra
    // bytes drop the client.
    if (!reader.ok() || reader.remaining() != 0) {
        return std::nullopt;
    }
    // An impossible length is answered with EINVAL, and the client stays connected.
    if (length == 0 || length > kMaxReportInReply) {
        return Status(EINVAL);
    }
    std::vector<uint8_t> report;
    if (const int status = behaviour.OnGetFeature(reportId, length, report); status != 0) {
        return Status(status);
    }
    // A behaviour that returns more than was asked is cut to the requested length.
    if (report.size() > length) {
        report.resize(length);
    }
    return EncodeReply(0, report);
}

std::vector<uint8_t> AnswerWrite(const std::vector<uint8_t>& report,
                                 ISocketHidBehaviour& behaviour) {
    if (const int status = behaviour.OnWrite(report); status != 0) {
        return Status(status);
    }
    std::vector<uint8_t> taken;
    // The whole report is counted as taken once OnWrite accepts it.
    PutU32(taken, static_cast<uint32_t>(report.size()));
    return EncodeReply(0, taken);
}

}  // namespace

std::optional<std::vector<uint8_t>> AnswerSocketHidRequest(const std::vector<uint8_t>& request,
                                                           const SocketHidIdentity& identity,
                                                           ISocketHidBehaviour& behaviour) {
    BodyReader reader(request);
    const uint8_t kind = reader.U8();
    if (!reader.ok()) {
        return std::nullopt;
    }
    if (kind == sockhid::kGetFeature) {
        return AnswerGetFeature(reader, behaviour);
    }
    if (kind == sockhid::kInfoRequest) {
        // An info request carries nothing after its kind byte.
        return reader.remaining() == 0 ? std::optional(sockhid::EncodeInfo(identity))
                                       : std::nullopt;
    }
    if (kind != sockhid::kSetFeature && kind != sockhid::kWrite) {
        return std::nullopt;
    }
    const std::vector<uint8_t> report = reader.Rest();
    if (report.empty()) {
        return Status(EINVAL);  // a report needs at least its id byte
    }
    if (kind == sockhid::kSetFeature) {
        return Status(behaviour.OnSetFeature(report));
    }
    return AnswerWrite(report, behaviour);
}

}  // namespace platform
