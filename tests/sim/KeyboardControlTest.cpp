/*
 * Tests KeyboardControl, which handles a keyboard's set-feature, get-feature and output reports.
 * It remembers the last effect report and the last side-light report, answers a version query, and
 * runs a reset callback on a factory-reset output report. It returns 0 when it accepts a report
 * and EPIPE when it refuses one. Each report is logged to the keyboard channel of a SimLog.
 * RefusingInterface refuses every call but still logs it with its interface number.
 */
#include "sim/KeyboardControl.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace sim {
namespace {

// resets_ counts reset-callback calls. keyboard_ is declared last, so log_ and resets_ exist when
// it is built.
class KeyboardControlTest : public testing::Test {
protected:
    SimLog log_;
    int resets_ = 0;
    KeyboardControl keyboard_{log_, 1, [this] { ++resets_; }};
};

// The second effect report replaces the first, while the side report, marked 0x20 in its fourth
// byte, is kept apart. Each accepted report adds one log line with its bytes in lowercase hex.
TEST_F(KeyboardControlTest, RemembersTheLastEffectAndSideLightReports) {
    EXPECT_EQ(keyboard_.OnSetFeature({0x07, 0xFF, 0xFF, 0x05, 3, 2, 1, 0}), 0);
    EXPECT_EQ(keyboard_.OnSetFeature({0x07, 0xFF, 0xFF, 0x20, 0, 0, 0x75, 0}), 0);
    EXPECT_EQ(keyboard_.OnSetFeature({0x07, 0xFF, 0xFF, 0x06, 4, 4, 0, 1}), 0);
    EXPECT_EQ(keyboard_.effectReport(), (Report{0x07, 0xFF, 0xFF, 0x06, 4, 4, 0, 1}));
    EXPECT_EQ(keyboard_.sideReport(), (Report{0x07, 0xFF, 0xFF, 0x20, 0, 0, 0x75, 0}));
    const auto lines = log_.Read(Channel::kKeyboard, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"bytes\":\"07 ff ff 05 03 02 01 00\""), std::string::npos);
    EXPECT_NE(lines[0].find("\"accepted\":true"), std::string::npos);
}

// The query is sent as a set-feature report with 0xF1. The next get-feature for report 0x07 then
// carries the version in bytes 1 and 2.
TEST_F(KeyboardControlTest, AnswersTheVersionQueryWithTheStartVersion) {
    keyboard_.SetFirmwareVersion({1, 10});
    ASSERT_EQ(keyboard_.OnSetFeature({0x07, 0xF1, 0, 0, 0, 0, 0, 0}), 0);
    std::vector<uint8_t> answer;
    ASSERT_EQ(keyboard_.OnGetFeature(0x07, 8, answer), 0);
    EXPECT_EQ(answer, (std::vector<uint8_t>{0x07, 1, 10, 0, 0, 0, 0, 0}));
}

// The output report 0x07 0xF0 0xAA calls the reset callback once and clears the remembered effect
// report.
TEST_F(KeyboardControlTest, FactoryResetForgetsTheLightingAndAsksForARestart) {
    keyboard_.OnSetFeature({0x07, 0xFF, 0xFF, 0x05, 3, 2, 1, 0});
    EXPECT_EQ(keyboard_.OnWrite({0x07, 0xF0, 0xAA, 0, 0, 0, 0, 0}), 0);
    EXPECT_EQ(resets_, 1);
    EXPECT_FALSE(keyboard_.effectReport());
}

// Only exact 8-byte reports with id 0x07 and a known command are accepted, and the reset is
// accepted only as an output report. A refused report changes nothing: no reset and no remembered
// effect.
TEST_F(KeyboardControlTest, RefusesReportsItDoesNotKnow) {
    const std::vector<std::vector<uint8_t>> features = {
        {},
        {0x07},
        {0x06, 0xFF, 0xFF, 0x05, 0, 0, 0, 0},
        {0x07, 0xFF, 0xFF, 0x05, 0, 0, 0},        // one byte short
        {0x07, 0xFF, 0xFF, 0x05, 0, 0, 0, 0, 0},  // one byte long
        {0x07, 0xF0, 0xAA, 0, 0, 0, 0, 0},        // the reset is an output report
        {0x07, 0x12, 0x34, 0, 0, 0, 0, 0},
    };
    for (const auto& report : features) {
        EXPECT_EQ(keyboard_.OnSetFeature(report), EPIPE);
    }
    const std::vector<std::vector<uint8_t>> writes = {
        {0x07, 0xF0, 0xAB, 0, 0, 0, 0, 0},
        {0x07, 0xF1, 0, 0, 0, 0, 0, 0},
        {0x08, 0xF0, 0xAA, 0, 0, 0, 0, 0},
        {0x07, 0xF0, 0xAA},
    };
    for (const auto& report : writes) {
        EXPECT_EQ(keyboard_.OnWrite(report), EPIPE);
    }
    std::vector<uint8_t> answer;
    EXPECT_EQ(keyboard_.OnGetFeature(0x05, 8, answer), EPIPE);
    EXPECT_EQ(keyboard_.OnGetFeature(0x07, 0, answer), EPIPE);
    EXPECT_EQ(resets_, 0);
    EXPECT_FALSE(keyboard_.effectReport());
}

// Each of the three calls is logged; the third line carries interface 2 and accepted false.
TEST(RefusingInterfaceTest, RefusesEverythingAndSaysWhichInterface) {
    SimLog log;
    RefusingInterface other(log, 2);
    std::vector<uint8_t> answer;
    EXPECT_EQ(other.OnSetFeature({0x07, 0xFF, 0xFF, 0x05, 0, 0, 0, 0}), EPIPE);
    EXPECT_EQ(other.OnGetFeature(0x07, 8, answer), EPIPE);
    EXPECT_EQ(other.OnWrite({0x07, 0xF0, 0xAA, 0, 0, 0, 0, 0}), EPIPE);
    const auto lines = log.Read(Channel::kKeyboard, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find("\"interface\":2"), std::string::npos);
    EXPECT_NE(lines[2].find("\"accepted\":false"), std::string::npos);
}

}  // namespace
}  // namespace sim
