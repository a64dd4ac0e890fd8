/*
 * Tests BuildDivertedKeyList, which packs key record codes into a fixed list of four-byte entries
 * (usage low byte, usage high byte, page, flags 0x02), zero after the last entry. Only the first
 * 256 records are listed, filling 1024 bytes. The fixture tests check that
 * KeyActionEngine::UpdateFilterKeys sends that list as one kSetDivertedKeys request, and only
 * while the filter device is open, to a FakeFilterPeer on a temporary socket path.
 */
#include "engine/DivertedKeyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FakeFilterPeer.h"
#include "TempVhidRoot.h"
#include "engine/KeyActionEngine.h"
#include "platform/FilterProtocol.h"

namespace {

// Records with only their code set, held in a shared const vector as KeyRecordList takes them.
KeyRecordList ListOf(const std::vector<uint32_t>& codes) {
    std::vector<KeyRecord> records;
    for (uint32_t code : codes) {
        KeyRecord record;
        record.code = code;
        records.push_back(record);
    }
    return KeyRecordList(std::make_shared<const std::vector<KeyRecord>>(std::move(records)));
}

TEST(DivertedKeyListTest, TwoCodesFillTwoSlotsAndTheRestIsZero) {
    const DivertedKeyList list = BuildDivertedKeyList(ListOf({0x00070004, 0x000C00E9}));
    const std::vector<uint8_t> head(list.begin(), list.begin() + 8);
    // 0x00070004 becomes 04 00 07 02 and 0x000C00E9 becomes E9 00 0C 02.
    EXPECT_EQ(head, (std::vector<uint8_t>{0x04, 0x00, 0x07, 0x02, 0xE9, 0x00, 0x0C, 0x02}));
    EXPECT_TRUE(std::all_of(list.begin() + 8, list.end(), [](uint8_t byte) { return byte == 0; }));
}

TEST(DivertedKeyListTest, UsageKeepsAllSixteenBits) {
    const DivertedKeyList list = BuildDivertedKeyList(ListOf({0x000C0192}));
    EXPECT_EQ(std::vector<uint8_t>(list.begin(), list.begin() + 4),
              (std::vector<uint8_t>{0x92, 0x01, 0x0C, 0x02}));
}

// Code i has usage i % 256, so entry k holds usage k; codes 256 to 299 would repeat usages 0 to 43
// but are cut, and entry 255 ends with flags 0x02 at byte 1023.
TEST(DivertedKeyListTest, OnlyTheFirst256RecordsAreListed) {
    std::vector<uint32_t> codes;
    for (uint32_t i = 0; i < 300; ++i) {
        codes.push_back(0x00070000u | (i % 256));
    }
    const DivertedKeyList list = BuildDivertedKeyList(ListOf(codes));
    EXPECT_EQ(list[4 * 255], 255);
    EXPECT_EQ(list[4 * 255 + 3], 0x02);
    EXPECT_EQ(list[4 * 1], 1);
}

class UpdateFilterKeysTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so peer_ is listening before filter_.Open connects.
    UpdateFilterKeysTest() : peer_(TempFilterSocketPath()) {}

    FakeFilterPeer peer_;
    KeyRecordTable table_;
    VHidev output_;
    FilterChannel channel_;
    // Declared after channel_, so the channel exists before this reference is taken.
    FilterDevice& filter_ = channel_.Device();
    KeyActionEngine engine_{table_, output_, channel_};
};

// The table holds 256 keyboard and 44 consumer records; the list sent must equal
// BuildDivertedKeyList of the table's records, and its last entry is keyboard usage 0xFF, so the
// consumer records are cut.
TEST_F(UpdateFilterKeysTest, SendsTheListOf300RecordsCutTo1024Bytes) {
    for (uint32_t i = 0; i < 300; ++i) {
        KeyRecord record;
        record.code = i < 256 ? 0x00070000u | i : 0x000C0000u | (i - 256);
        record.play = 1;
        table_.AddOrReplace(record);
    }
    ASSERT_EQ(table_.Records().size(), 300u);
    filter_.Open();
    engine_.UpdateFilterKeys();
    const auto requests = peer_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].code, filterproto::kSetDivertedKeys);
    const DivertedKeyList expected = BuildDivertedKeyList(table_.Records());
    EXPECT_EQ(requests[0].input, std::vector<uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(std::vector<uint8_t>(requests[0].input.end() - 4, requests[0].input.end()),
              (std::vector<uint8_t>{0xFF, 0x00, 0x07, 0x02}));
}

// The device is never opened here.
TEST_F(UpdateFilterKeysTest, SendsNothingWhileTheDeviceIsClosed) {
    engine_.UpdateFilterKeys();
    EXPECT_TRUE(peer_.Requests().empty());
}

}  // namespace
