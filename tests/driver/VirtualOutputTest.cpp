/*
 * Tests VirtualOutputState::Apply, which reads one output report and appends the InputEvents that
 * differ from what it held before: key presses and releases from the keyboard bitmap, mouse
 * buttons and relative motion, and a consumer or system usage that replaces the one held. Each
 * script runs its steps against one state, so every step sees what the earlier steps left. A
 * refused report returns false and adds no events, and ReleaseAll lets go of everything held.
 */
#include "driver/core/VirtualOutput.h"

#include <gtest/gtest.h>

namespace drivercore {
namespace {

using Kind = InputEvent::Kind;

// Header 0x05, the sub-report at byte 1, the payload from byte 2, zero-filled to 64 bytes.
std::vector<uint8_t> Report(uint8_t subReport, std::vector<uint8_t> payload) {
    std::vector<uint8_t> report(64, 0);
    report[0] = 0x05;
    report[1] = subReport;
    std::copy(payload.begin(), payload.end(), report.begin() + 2);
    return report;
}

// 33-byte keyboard payload: a pad byte, then the bitmap, where usage u sets bit u % 8 of payload
// byte 1 + u / 8.
std::vector<uint8_t> KeyboardReport(std::initializer_list<uint8_t> usages) {
    std::vector<uint8_t> payload(33, 0);
    for (const uint8_t usage : usages) {
        payload[1 + usage / 8] |= static_cast<uint8_t>(1u << (usage % 8));
    }
    return Report(1, payload);
}

// A motion event with only the three axes set; the other fields keep their defaults.
InputEvent Motion(int8_t x, int8_t y, int8_t wheel) {
    InputEvent event{Kind::kMotion};
    event.x = x;
    event.y = y;
    event.wheel = wheel;
    return event;
}

// One report and the events Apply must append for it.
struct Step {
    std::vector<uint8_t> report;
    std::vector<InputEvent> expected;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

class VirtualOutputScriptTest : public testing::TestWithParam<Script> {};

// events starts empty at each step, so each step's expectation holds only that report's changes.
TEST_P(VirtualOutputScriptTest, ProducesTheInputTheSystemSees) {
    VirtualOutputState state;
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        std::vector<InputEvent> events;
        EXPECT_TRUE(state.Apply(step.report, events));
        EXPECT_EQ(events, step.expected) << "step " << i;
    }
}

// Releases come in ascending usage order (0x06 before 0xE1). Mouse payload bit n is button n, then
// x, y and wheel as signed bytes (0xFF gives x = -1). A report whose axes are all zero gives no
// motion event, and motion is not remembered between reports. A new consumer usage releases the
// old one before pressing its own. A two-byte report reads as zero-padded, so it releases what was
// held.
INSTANTIATE_TEST_SUITE_P(
    Reports, VirtualOutputScriptTest,
    testing::Values(
        Script{"KeyDownAndUp",
               {{KeyboardReport({0x04}), {{Kind::kKey, 0x04, true}}},
                {KeyboardReport({}), {{Kind::kKey, 0x04, false}}}}},
        Script{"ShiftThenLetterThenBoth",
               {{KeyboardReport({0xE1}), {{Kind::kKey, 0xE1, true}}},
                {KeyboardReport({0xE1, 0x06}), {{Kind::kKey, 0x06, true}}},
                {KeyboardReport({}), {{Kind::kKey, 0x06, false}, {Kind::kKey, 0xE1, false}}}}},
        Script{
            "RepeatedStateIsNoNews",
            {{KeyboardReport({0x04}), {{Kind::kKey, 0x04, true}}}, {KeyboardReport({0x04}), {}}}},
        Script{"MouseButtonAndAxes",
               {{Report(2, {0x02}), {{Kind::kButton, 1, true}}},
                {Report(2, {0x02, 0x30, 0, 0x38}), {Motion(0x30, 0, 0x38)}},
                {Report(2, {0x00, 0xFF}), {{Kind::kButton, 1, false}, Motion(-1, 0, 0)}}}},
        Script{"ConsumerUsageReplacesTheHeldOne",
               {{Report(3, {0xE9, 0x00}), {{Kind::kConsumer, 0xE9, true}}},
                {Report(3, {0xEA, 0x00}),
                 {{Kind::kConsumer, 0xE9, false}, {Kind::kConsumer, 0xEA, true}}},
                {Report(3, {0x00, 0x00}), {{Kind::kConsumer, 0xEA, false}}}}},
        Script{"SystemUsage",
               {{Report(4, {0x82, 0x00}), {{Kind::kSystem, 0x82, true}}},
                {Report(4, {0x00, 0x00}), {{Kind::kSystem, 0x82, false}}}}},
        Script{"ShortReportReadsZeroPadded",
               {{KeyboardReport({0x04}), {{Kind::kKey, 0x04, true}}},
                {{0x05, 0x01}, {{Kind::kKey, 0x04, false}}}}}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

// Refused: an empty report, one lone byte, sub-reports 0 and 5, a first byte of 0x06, and 65
// bytes.
TEST(VirtualOutputTest, RefusesWhatIsNotASubReport) {
    const std::vector<std::vector<uint8_t>> refused = {
        {},
        {0x05},
        Report(0, {0x04}),
        Report(5, {0x04}),
        std::vector<uint8_t>(64, 0x06),
        std::vector<uint8_t>(65, 0x05),
    };
    for (const auto& report : refused) {
        VirtualOutputState state;
        std::vector<InputEvent> events;
        EXPECT_FALSE(state.Apply(report, events));
        EXPECT_TRUE(events.empty());
    }
}

TEST(VirtualOutputTest, ReleaseAllLetsGoOfEverythingHeld) {
    VirtualOutputState state;
    std::vector<InputEvent> events;
    state.Apply(KeyboardReport({0x04, 0xE0}), events);
    state.Apply(Report(2, {0x01, 0x30}), events);
    state.Apply(Report(3, {0xCD, 0x00}), events);
    state.Apply(Report(4, {0x81, 0x00}), events);
    events.clear();
    // Keys come in ascending order, then the button, the consumer usage and the system usage;
    // motion is not held, so nothing is emitted for it. A second ReleaseAll finds nothing held.
    state.ReleaseAll(events);
    const std::vector<InputEvent> expected = {
        {Kind::kKey, 0x04, false},      {Kind::kKey, 0xE0, false},    {Kind::kButton, 0, false},
        {Kind::kConsumer, 0xCD, false}, {Kind::kSystem, 0x81, false},
    };
    EXPECT_EQ(events, expected);
    events.clear();
    state.ReleaseAll(events);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace drivercore
