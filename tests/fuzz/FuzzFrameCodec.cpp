// The length-prefixed framing both socket protocols ride on, and the filter protocol's bodies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/FilterFrames.h"
#include "platform/FrameCodec.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Cut {
    std::vector<Bytes> bodies;
    bool bad = false;
};

// Feeds `stream` in pieces of the sizes `sizes` names (cycled), taking frames after each.
Cut Read(const Bytes& stream, const uint8_t* sizes, std::size_t sizeCount) {
    Cut cut;
    platform::FrameReader reader;
    std::size_t at = 0;
    for (std::size_t piece = 0; at < stream.size(); ++piece) {
        const std::size_t length = sizeCount ? 1 + sizes[piece % sizeCount] : stream.size();
        const std::size_t taken = std::min(length, stream.size() - at);
        reader.Append(stream.data() + at, taken);
        at += taken;
        while (std::optional<Bytes> body = reader.Next()) {
            cut.bodies.push_back(std::move(*body));
        }
    }
    cut.bad = reader.bad();
    return cut;
}

// A body that reads as a filter frame must be written back the same by the frame builders.
void CheckFilterBody(const Bytes& body) {
    platform::BodyReader reader(body);
    const uint8_t kind = reader.U8();
    const uint32_t id = reader.U32();
    if (kind == filterproto::kCancel && reader.ok() && reader.remaining() == 0) {
        FUZZ_CHECK(filterproto::CancelBody(id) == body);
    } else if (kind == filterproto::kRequest) {
        const uint32_t code = reader.U32();
        const uint32_t inputLength = reader.U32();
        const uint32_t capacity = reader.U32();
        const Bytes input = reader.Bytes(inputLength);
        if (reader.ok() && reader.remaining() == 0) {
            FUZZ_CHECK(filterproto::RequestBody(id, code, input.data(), inputLength, capacity) ==
                       body);
        }
    } else if (kind == filterproto::kAnswer) {
        const uint8_t status = reader.U8();
        const Bytes output = reader.Bytes(reader.U32());
        if (reader.ok() && reader.remaining() == 0 && status <= filterproto::kFailed) {
            FUZZ_CHECK(filterproto::AnswerBody(id, static_cast<filterproto::Status>(status),
                                               output) == body);
        }
    }
}

}  // namespace

// Input: a count N of piece sizes, N sizes, then the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    if (size == 0) {
        return 0;
    }
    const std::size_t sizeCount = std::min<std::size_t>(data[0] % 16, size - 1);
    const uint8_t* sizes = data + 1;
    const Bytes stream(data + 1 + sizeCount, data + size);

    const Cut whole = Read(stream, nullptr, 0);
    const Cut pieces = Read(stream, sizes, sizeCount);
    FUZZ_CHECK(pieces.bodies == whole.bodies);
    FUZZ_CHECK(pieces.bad == whole.bad);

    // The frames read are the stream's start, written again.
    Bytes encoded;
    for (const Bytes& body : whole.bodies) {
        FUZZ_CHECK(body.size() <= platform::kMaxFrameBody);
        const Bytes frame = platform::EncodeFrame(body);
        encoded.insert(encoded.end(), frame.begin(), frame.end());
        CheckFilterBody(body);
    }
    FUZZ_CHECK(encoded.size() <= stream.size());
    FUZZ_CHECK(std::equal(encoded.begin(), encoded.end(), stream.begin()));
    return 0;
}
