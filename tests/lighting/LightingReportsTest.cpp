/*
 * Checks the eight-byte reports the lighting code builds: effect and delayed-effect reports from
 * an effect slot, side-light reports, the firmware version read from a device answer, and two
 * fixed reports. The effect cases run through one parameterised test that builds both reports from
 * the same index and slot, so each case pins down how the two reports differ in their last two
 * bytes.
 */
#include "lighting/LightingReports.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lighting::Report;

// One effect case: the same index and slot go into both builders, each expected report is compared
// whole, and name becomes the test's suffix.
struct EffectCase {
    const char* name;
    int32_t index;
    EffectSlot slot;
    Report effect;
    Report delayed;
};

class EffectReportTest : public ::testing::TestWithParam<EffectCase> {};

// Across the cases, the effect report puts the fourth slot field in byte 6, with 1, 2 and 3
// lowered by one and any other value unchanged, and the third field in byte 7. The delayed report
// sends the third and fourth fields as they are. For example, {3, 1, 1, 2} ends in 0x01, 0x01 in
// the effect report and in 0x01, 0x02 in the delayed one. Index -1 goes out as 0xFF in byte 3.
TEST_P(EffectReportTest, BuildsBothEffectReports) {
    const EffectCase& c = GetParam();
    EXPECT_EQ(lighting::EffectReport(c.index, c.slot), c.effect);
    EXPECT_EQ(lighting::DelayedEffectReport(c.index, c.slot), c.delayed);
}

// Slots are {brightness, speed, direction, selection}.
INSTANTIATE_TEST_SUITE_P(
    Slots, EffectReportTest,
    ::testing::Values(EffectCase{"FactoryDefault",
                                 0,
                                 {5, 2, 0, 0},
                                 {0x07, 0xFF, 0xFF, 0x00, 0x05, 0x02, 0x00, 0x00},
                                 {0x07, 0xFF, 0xFF, 0x00, 0x05, 0x02, 0x00, 0x00}},
                      EffectCase{"CentreOriginRightDirection",
                                 21,
                                 {3, 1, 1, 2},
                                 {0x07, 0xFF, 0xFF, 0x15, 0x03, 0x01, 0x01, 0x01},
                                 {0x07, 0xFF, 0xFF, 0x15, 0x03, 0x01, 0x01, 0x02}},
                      EffectCase{"LeftOrigin",
                                 5,
                                 {1, 0, 0, 1},
                                 {0x07, 0xFF, 0xFF, 0x05, 0x01, 0x00, 0x00, 0x00},
                                 {0x07, 0xFF, 0xFF, 0x05, 0x01, 0x00, 0x00, 0x01}},
                      EffectCase{"OriginThreeMapsToTwo",
                                 7,
                                 {0, 0, 0, 3},
                                 {0x07, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x02, 0x00},
                                 {0x07, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x03}},
                      EffectCase{"OtherOriginsGoUnchanged",
                                 4,
                                 {2, 2, 0xFF, 0xFE},
                                 {0x07, 0xFF, 0xFF, 0x04, 0x02, 0x02, 0xFE, 0xFF},
                                 {0x07, 0xFF, 0xFF, 0x04, 0x02, 0x02, 0xFF, 0xFE}},
                      EffectCase{"CurrentEffectIsSentAsFF",
                                 -1,
                                 {4, 1, 1, 2},
                                 {0x07, 0xFF, 0xFF, 0xFF, 0x04, 0x01, 0x01, 0x01},
                                 {0x07, 0xFF, 0xFF, 0xFF, 0x04, 0x01, 0x01, 0x02}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SideCase {
    int32_t index;
    uint8_t levelBits;
    Report expected;
};

// Byte 6 is the level bits masked to 0x70 joined with the low four bits of the index. Index 5 with
// 0x70 gives 0x75, 0x4F loses its low 0x0F, and index -1 supplies 0x0F. The slot's second byte,
// 0xFF here, does not appear in the report.
TEST(SideLightReportTest, CarriesLevelAndModeInByteSix) {
    const SideCase cases[] = {
        {5, 0x70, {0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x75, 0x00}},
        {0, 0x4F, {0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x40, 0x00}},  // reserved bits not sent
        {11, 0x00, {0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x0B, 0x00}},
        {-1, 0x30, {0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x3F, 0x00}},
    };
    for (const SideCase& c : cases) {
        EXPECT_EQ(lighting::SideLightReport(c.index, SideSlot{c.levelBits, 0xFF}), c.expected)
            << "index " << c.index;
    }
}

// The version is byte 1 times 256 plus byte 2, both read as unsigned, so 0xFF, 0xFF gives 0xFFFF
// rather than a negative number.
TEST(FirmwareVersionTest, ReadsMajorAndMinorAsUnsignedBytes) {
    EXPECT_EQ(lighting::FirmwareVersionFromAnswer({0x07, 0x01, 0x00}), 256);
    EXPECT_EQ(lighting::FirmwareVersionFromAnswer({0x07, 0x01, 0x0A}), 0x10A);
    EXPECT_EQ(lighting::FirmwareVersionFromAnswer({0x07, 0xFF, 0xFF}), 0xFFFF);
    EXPECT_EQ(lighting::FirmwareVersionFromAnswer({0x07, 0x00, 0x00}), 0);
}

TEST(FixedReportTest, QueryAndResetBytes) {
    EXPECT_EQ(lighting::kFirmwareVersionQuery, (Report{0x07, 0xF1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lighting::kFactoryResetReport, (Report{0x07, 0xF0, 0xAA, 0, 0, 0, 0, 0}));
}

}  // namespace
