/*
 * Checks the frame codec in three ways. FrameReader must split a stream built by EncodeFrame back
 * into bodies, even when fed one byte at a time, and an empty body still counts as a frame. A
 * header announcing a length the reader refuses must mark it bad rather than leave it waiting.
 * BodyReader must read the values written by PutU16 and PutU32 back, and then fail once the body
 * runs out.
 */
#include <gtest/gtest.h>

#include "platform/FrameCodec.h"

namespace {

using platform::BodyReader;
using platform::FrameReader;

TEST(FrameCodecTest, SplitsFramesFedByteByByte) {
    std::vector<uint8_t> stream = platform::EncodeFrame({1, 2, 3});
    const auto second = platform::EncodeFrame({});
    stream.insert(stream.end(), second.begin(), second.end());
    FrameReader reader;
    std::vector<std::vector<uint8_t>> bodies;
    for (uint8_t byte : stream) {
        reader.Append(&byte, 1);
        // Next is drained after every byte, because any byte may complete a frame, and an empty
        // body still comes out as its own frame.
        while (auto body = reader.Next()) {
            bodies.push_back(*body);
        }
    }
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(bodies[1].empty());
}

TEST(FrameCodecTest, AbsurdLengthPoisonsReader) {
    const uint8_t header[] = {0xFF, 0xFF, 0xFF, 0x7F, 0};
    FrameReader reader;
    reader.Append(header, sizeof header);
    // The reader yields nothing, and sets bad, instead of waiting for a body of that length.
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.bad());
}

TEST(FrameCodecTest, BodyReaderStopsAtEnd) {
    std::vector<uint8_t> body;
    platform::PutU16(body, 0xBEEF);
    platform::PutU32(body, 0x01020304);
    BodyReader reader(body);
    EXPECT_EQ(reader.U16(), 0xBEEF);
    EXPECT_EQ(reader.U32(), 0x01020304u);
    EXPECT_TRUE(reader.ok());
    // Reading past the end gives 0 and clears ok, which was still true after the last full read.
    EXPECT_EQ(reader.U8(), 0);
    EXPECT_FALSE(reader.ok());
}

}  // namespace
