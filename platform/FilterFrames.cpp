/*
 * Builds the bodies of the three filter-protocol messages in the field order FilterProtocol.h
 * gives, using FrameCodec's little-endian helpers.
 */
#include "platform/FilterFrames.h"

#include "platform/FrameCodec.h"

namespace filterproto {

std::vector<uint8_t> RequestBody(uint32_t requestId, uint32_t code, const uint8_t* input,
                                 uint32_t inputLength, uint32_t outputCapacity) {
    std::vector<uint8_t> body;
    platform::PutU8(body, kRequest);
    platform::PutU32(body, requestId);
    platform::PutU32(body, code);
    platform::PutU32(body, inputLength);
    platform::PutU32(body, outputCapacity);
    // A null input adds no bytes. The length field above still carries inputLength.
    platform::PutBytes(body, input, input ? inputLength : 0);
    return body;
}

std::vector<uint8_t> CancelBody(uint32_t requestId) {
    std::vector<uint8_t> body;
    platform::PutU8(body, kCancel);
    platform::PutU32(body, requestId);
    return body;
}

std::vector<uint8_t> AnswerBody(uint32_t requestId, Status status,
                                const std::vector<uint8_t>& output) {
    std::vector<uint8_t> body;
    platform::PutU8(body, kAnswer);
    platform::PutU32(body, requestId);
    platform::PutU8(body, status);
    // Example: an answer to request 7 with 4 output bytes is 1+4+1+4+4 = 14 bytes long.
    platform::PutU32(body, static_cast<uint32_t>(output.size()));
    platform::PutBytes(body, output.data(), output.size());
    return body;
}

}  // namespace filterproto
