/*
 * Tests VirtualInputReports, which turns one 64-byte output report (byte 0 is 5, byte 1 the
 * sub-report) into the input reports to send. Mouse (2), consumer (3) and system (4) go out as
 * their sub-report id followed by their payload. The keyboard bitmap is cut into kKeyChunks
 * four-byte chunks with ids from kFirstKeyChunkId, and only chunks that changed are sent. Forget
 * makes the next keyboard report send every chunk; Release gives all-zero reports for every chunk
 * and the other three collections.
 */
#include "driver/core/VirtualInputReport.h"

#include <gtest/gtest.h>

namespace drivercore {
namespace {

using Bytes = std::vector<uint8_t>;
using Reports = std::vector<Bytes>;

// A zero-filled report of length bytes with head copied to its start; head is never longer than
// length here.
Bytes Output(std::initializer_list<uint8_t> head, std::size_t length = 64) {
    Bytes report(length, 0);
    std::copy(head.begin(), head.end(), report.begin());
    return report;
}

// The keyboard output report with these usages held.
Bytes KeyboardOutput(std::initializer_list<uint8_t> usages) {
    // The bitmap starts at byte 3, after 5, the sub-report and a pad byte: usage u sets bit u % 8
    // of byte 3 + u / 8, so 0x04 sets 0x10 in byte 3.
    Bytes report = Output({5, 1});
    for (const uint8_t usage : usages) {
        report[3 + usage / 8] |= static_cast<uint8_t>(1 << (usage % 8));
    }
    return report;
}

// A five-byte chunk report: its id, then data from byte 1 with the rest zero.
Bytes Chunk(uint8_t chunk, std::initializer_list<uint8_t> data) {
    Bytes report{static_cast<uint8_t>(kFirstKeyChunkId + chunk), 0, 0, 0, 0};
    std::copy(data.begin(), data.end(), report.begin() + 1);
    return report;
}

std::optional<Reports> For(VirtualInputReports& reports, const Bytes& output) {
    return reports.For(output.data(), output.size());
}

// The mouse keeps four payload bytes; consumer and system keep a two-byte little-endian usage, so
// 0xFF, 0x03 is 0x3FF and is accepted.
TEST(VirtualInputReportTest, MouseConsumerAndSystemKeepTheirIdAndPayload) {
    VirtualInputReports reports;
    const std::pair<Bytes, Bytes> cases[] = {
        {Output({5, 2, 0x02, 0x30, 0xFF, 0x01}), {2, 0x02, 0x30, 0xFF, 0x01}},
        {Output({5, 3, 0xE9, 0x00}), {3, 0xE9, 0x00}},
        {Output({5, 4, 0x81, 0x00}), {4, 0x81, 0x00}},
        {Output({5, 3, 0xFF, 0x03}), {3, 0xFF, 0x03}},
    };
    for (const auto& [output, input] : cases) {
        EXPECT_EQ(For(reports, output), Reports{input}) << int(output[1]);
    }
}

// A key goes out in the chunk of its usage only; a chunk that did not change stays home.
TEST(VirtualInputReportTest, TheKeyboardSendsOnlyTheChunksThatChanged) {
    VirtualInputReports reports;
    EXPECT_EQ(For(reports, KeyboardOutput({0x04})), Reports{Chunk(0, {0x10})});  // A
    EXPECT_EQ(For(reports, KeyboardOutput({0x04, 0xE1})),                        // left shift
              Reports{Chunk(7, {0x02})});
    EXPECT_EQ(For(reports, KeyboardOutput({0x04, 0xE1})), Reports{});
    // Chunk k holds usages 32k to 32k + 31: Z (0x1D) gives 0x20 in byte 3 of chunk 0, space (0x2C)
    // gives 0x10 in byte 1 of chunk 1, and chunk 7 goes out all zero because shift (0xE1) came up.
    // Chunks come out in ascending order.
    EXPECT_EQ(For(reports, KeyboardOutput({0x1D, 0x2C})),  // Z and space; A and shift up
              (Reports{Chunk(0, {0, 0, 0, 0x20}), Chunk(1, {0, 0x10}), Chunk(7, {})}));
    EXPECT_EQ(For(reports, KeyboardOutput({})), (Reports{Chunk(0, {}), Chunk(1, {})}));
}

TEST(VirtualInputReportTest, AfterAFailedSendTheNextKeyboardReportCarriesEveryChunk) {
    VirtualInputReports reports;
    For(reports, KeyboardOutput({0x04}));
    // Forget drops the record of what was sent, so the next report sends all kKeyChunks chunks
    // even though only chunk 0 is non-zero; after that only changes go out again.
    reports.Forget();
    const auto sent = For(reports, KeyboardOutput({0x04}));
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), kKeyChunks);
    EXPECT_EQ(sent->front(), Chunk(0, {0x10}));
    EXPECT_EQ(For(reports, KeyboardOutput({0x04})), Reports{});
}

// Refused: a length other than 64, a first byte other than 5, sub-reports 0 and 5, a non-zero pad
// byte, consumer usage 0x400, system usage 0xFFFF, and any non-zero byte past the sub-report's
// payload.
TEST(VirtualInputReportTest, MalformedReportsAreRefused) {
    Bytes paddedKeyboard = Output({5, 1});
    paddedKeyboard[35] = 1;  // just past the 33-byte payload
    Bytes paddedConsumer = Output({5, 3, 0xE9});
    paddedConsumer[63] = 1;
    const Bytes refused[] = {
        Output({5, 1}, 63),
        Output({5, 1}, 65),
        Output({6, 1}),
        Output({5, 0}),
        Output({5, 5}),
        Output({5, 1, 1}),           // pad byte set
        Output({5, 3, 0x00, 0x04}),  // usage 0x400
        Output({5, 4, 0xFF, 0xFF}),
        paddedKeyboard,
        paddedConsumer,
    };
    VirtualInputReports reports;
    for (const Bytes& report : refused) {
        EXPECT_FALSE(For(reports, report))
            << "sub-report " << int(report[1]) << ", " << report.size() << " bytes";
    }
}

TEST(VirtualInputReportTest, ReleaseClearsEveryChunkAndTheOtherThreeCollections) {
    VirtualInputReports reports;
    For(reports, KeyboardOutput({0x04}));
    // Key chunks come first with ids kFirstKeyChunkId + i, then ids 2, 3 and 4; the mouse report
    // is five bytes and consumer and system three. Each is zero after its id. The held state is
    // cleared too, so pressing A again sends chunk 0 alone.
    const Reports released = reports.Release();
    ASSERT_EQ(released.size(), kKeyChunks + 3);
    for (std::size_t i = 0; i < released.size(); ++i) {
        const Bytes& report = released[i];
        const bool key = i < kKeyChunks;
        EXPECT_EQ(report[0], key ? kFirstKeyChunkId + i : i - kKeyChunks + 2);
        EXPECT_EQ(report.size(), key ? 5u : std::size_t{i == kKeyChunks ? 5u : 3u});
        EXPECT_TRUE(
            std::all_of(report.begin() + 1, report.end(), [](uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(For(reports, KeyboardOutput({0x04})), Reports{Chunk(0, {0x10})});
}

}  // namespace
}  // namespace drivercore
