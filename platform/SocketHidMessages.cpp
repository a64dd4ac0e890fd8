/*
 * Builds and parses the frame bodies of the socket HID protocol with FrameCodec's little-endian
 * writers and BodyReader. Each body opens with its kind byte. Set-feature and write requests share
 * one layout: the kind followed by the raw report. Decoders return nullopt for a wrong kind or a
 * body the reader could not satisfy.
 */
#include "platform/SocketHidMessages.h"

#include "platform/FrameCodec.h"
#include "platform/SocketHidProtocol.h"

namespace sockhid {

using platform::BodyReader;
using platform::PutBytes;
using platform::PutU16;
using platform::PutU8;

namespace {

std::vector<uint8_t> KindWithBytes(Kind kind, const uint8_t* data, std::size_t length) {
    std::vector<uint8_t> body;
    // Reserving 1 + length avoids regrowth while the report is appended.
    body.reserve(1 + length);
    PutU8(body, kind);
    PutBytes(body, data, length);
    return body;
}

}  // namespace

std::vector<uint8_t> EncodeInfoRequest() {
    return {kInfoRequest};
}

std::vector<uint8_t> EncodeInfo(const platform::SocketHidIdentity& identity) {
    // The fixed part is 12 bytes (kind, four u16, three u8); the report descriptor fills the rest,
    // so its length is the body length minus 12.
    std::vector<uint8_t> body;
    PutU8(body, kInfo);
    PutU16(body, identity.vendorId);
    PutU16(body, identity.productId);
    PutU16(body, identity.versionNumber);
    PutU16(body, identity.bus);
    PutU8(body, identity.hasInterfaceNumber ? 1 : 0);
    PutU8(body, identity.interfaceNumber);
    PutU8(body, identity.interfaceCount);
    PutBytes(body, identity.reportDescriptor.data(), identity.reportDescriptor.size());
    return body;
}

std::optional<platform::SocketHidIdentity> DecodeInfo(const std::vector<uint8_t>& body) {
    // Fields are read without checks in between; the single ok() test after Rest decides whether a
    // short body is refused.
    BodyReader reader(body);
    if (reader.U8() != kInfo) {
        return std::nullopt;
    }
    platform::SocketHidIdentity identity;
    identity.vendorId = reader.U16();
    identity.productId = reader.U16();
    identity.versionNumber = reader.U16();
    identity.bus = reader.U16();
    identity.hasInterfaceNumber = reader.U8() != 0;
    identity.interfaceNumber = reader.U8();
    identity.interfaceCount = reader.U8();
    identity.reportDescriptor = reader.Rest();
    if (!reader.ok()) {
        return std::nullopt;
    }
    return identity;
}

std::vector<uint8_t> EncodeSetFeature(const uint8_t* report, std::size_t length) {
    return KindWithBytes(kSetFeature, report, length);
}

std::vector<uint8_t> EncodeGetFeature(uint8_t reportId, uint16_t length) {
    std::vector<uint8_t> body;
    PutU8(body, kGetFeature);
    PutU8(body, reportId);
    // Four bytes: kind, report id, then the length little-endian, so 64 goes out as 40 00.
    PutU16(body, length);
    return body;
}

std::vector<uint8_t> EncodeWrite(const uint8_t* report, std::size_t length) {
    return KindWithBytes(kWrite, report, length);
}

std::vector<uint8_t> EncodeReply(uint8_t status, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> body;
    body.reserve(2 + payload.size());
    PutU8(body, kReply);
    PutU8(body, status);
    PutBytes(body, payload.data(), payload.size());
    return body;
}

std::optional<Reply> DecodeReply(const std::vector<uint8_t>& body) {
    BodyReader reader(body);
    if (reader.U8() != kReply) {
        return std::nullopt;
    }
    Reply reply;
    reply.status = reader.U8();
    // A body of just kind and status decodes with an empty payload.
    reply.payload = reader.Rest();
    if (!reader.ok()) {
        return std::nullopt;
    }
    return reply;
}

}  // namespace sockhid
