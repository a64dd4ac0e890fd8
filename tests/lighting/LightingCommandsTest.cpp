/*
 * Tests LightingCommands against a fake HID keyboard and a FakeClock: how effect and side-light
 * slots become eight-byte feature reports, the pacing wait between reports and the time stamp it
 * keeps, the firmware version query, and the factory reset output report. The fixture registers
 * one fake keyboard that answers feature report 0x07 and fills both tables with values that
 * identify each slot. commands_ is declared last, so the device, tables and clock it is given are
 * built before it. OpenKeyboard clears the recorded calls, so each test sees only its own traffic.
 */
#include "lighting/LightingCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "fakes/FakeHidPlatform.h"
#include "fakes/TraceCapture.h"

namespace {

using fakes::HidCall;
using lighting::Report;
using Sent = std::vector<std::vector<uint8_t>>;

const std::wstring kKeyboardPath = fakes::MakeHidPath(0x258A, 0x0049, 1);
// How far the call hook moves the fake clock for each feature report, standing for the time a send
// takes.
constexpr int64_t kSendDurationMs = 30;

std::vector<uint8_t> Bytes(const Report& report) {
    return {report.begin(), report.end()};
}

// Effect slot i holds {i%6, i%3, i%2, 1+i%2}; side slot i has level (i+2)%8.
void FillTables(LedEffectTable& effects, SideLightTable& sideLights) {
    for (int i = 0; i < LedEffectTable::kSlotCount; ++i) {
        effects.setSlot(i, {static_cast<uint8_t>(i % 6), static_cast<uint8_t>(i % 3),
                            static_cast<uint8_t>(i % 2), static_cast<uint8_t>(1 + i % 2)});
    }
    // Side slot 5 gets level 7, and its report's byte 6 is 0x75: the level in the high nibble, the
    // index in the low one. For the current slot (-1) the low nibble is 0xF, as 0x5F for current 3
    // shows. Slot 11 gets level 5, so byte 6 is 0x5B.
    for (int i = 0; i < SideLightTable::kSlotCount; ++i) {
        SideSlot slot{0x0A, 0x55};
        slot.setLevel(static_cast<uint8_t>((i + 2) % 8));
        sideLights.setSlot(i, slot);
    }
}

class LightingCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::FakeHidInterface keyboard;
        keyboard.path = kKeyboardPath;
        keyboard.caps = platform::HidCaps{0x01, 0xFF00, 0, 8, 8};
        keyboard.featureAnswers[0x07] = {0x07, 0x01, 0x00, 0, 0, 0, 0, 0};
        platform_.AddInterface(keyboard);
        FillTables(effects_, sideLights_);
    }

    void OpenKeyboard() {
        ASSERT_TRUE(device_.Open(kKeyboardPath, HidDevice::kDefaultOpenMode));
        // Opening the device makes calls of its own; clearing them leaves only what the test
        // sends.
        platform_.ClearCalls();
    }

    Sent SentFeatures() const {
        Sent sent;
        for (const auto& call : platform_.Calls(HidCall::kSetFeature)) {
            sent.push_back(call.data);
        }
        return sent;
    }

    fakes::TraceCapture quietDevice_;  // HidDevice traces every open and write
    fakes::FakeHidPlatform platform_;
    fakes::ScopedHidPlatform usePlatform_{platform_};
    FakeClock clock_;
    HidDevice device_;
    LedEffectTable effects_;
    SideLightTable sideLights_;
    // Holds references to the members declared above it, which is why it must stay the last
    // member.
    LightingCommands commands_{device_, effects_, sideLights_, clock_};
};

enum class Command { kEffect, kDelayedEffect, kSide };

struct ReportCase {
    const char* name;
    Command command;
    int32_t index;
    // Both tables are given this selection, so -1 resolves the same way whichever command runs.
    int32_t current;  // of the table the command reads
    std::optional<Report> expected;
};

class LightingReportSendTest : public LightingCommandsTest,
                               public ::testing::WithParamInterface<ReportCase> {};

TEST_P(LightingReportSendTest, SendsTheSlotOrNothing) {
    const ReportCase& c = GetParam();
    OpenKeyboard();
    effects_.setCurrent(c.current);
    sideLights_.setCurrent(c.current);
    // The stamp followed by a 1000 ms advance puts the last command well past the pacing time, so
    // no report here has to wait.
    commands_.StampLastCommandTime();
    clock_.Advance(1000);
    switch (c.command) {
        case Command::kEffect:
            commands_.SendEffectReport(c.index);
            break;
        case Command::kDelayedEffect:
            commands_.ResendEffectLater(c.index);
            break;
        case Command::kSide:
            commands_.SendSideReport(c.index);
            break;
    }
    if (!c.expected) {
        EXPECT_TRUE(SentFeatures().empty());
        // Sending nothing leaves the stamp where StampLastCommandTime put it, 1000 ms back.
        EXPECT_EQ(commands_.lastCommandTime(), clock_.NowMs() - 1000);
        return;
    }
    ASSERT_EQ(SentFeatures(), Sent{Bytes(*c.expected)});
    const bool paced = c.command != Command::kDelayedEffect;
    // Paced reports restamp the last command time to now; the delayed resend leaves it at the old
    // stamp.
    EXPECT_EQ(commands_.lastCommandTime(), paced ? clock_.NowMs() : clock_.NowMs() - 1000);
}

// Effect slot 5 is {5, 2, 1, 2}, so its report carries index 5 in byte 3, then brightness 5, speed
// 2, direction 1, and in byte 7 the selection less one (1); slot 4, with selection 1, gives 0. The
// delayed resend puts the selection in unchanged (2 for slot 5), and asking for the current slot
// sends 0xFF as the index. An index past the last slot, below -1, or -1 with the selection out of
// range sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Reports, LightingReportSendTest,
    ::testing::Values(ReportCase{"EffectCentreOrigin", Command::kEffect, 5, 0,
                                 Report{0x07, 0xFF, 0xFF, 0x05, 0x05, 0x02, 0x01, 0x01}},
                      ReportCase{"EffectLeftOrigin", Command::kEffect, 4, 0,
                                 Report{0x07, 0xFF, 0xFF, 0x04, 0x04, 0x01, 0x00, 0x00}},
                      ReportCase{"EffectCurrent", Command::kEffect, -1, 4,
                                 Report{0x07, 0xFF, 0xFF, 0xFF, 0x04, 0x01, 0x00, 0x00}},
                      ReportCase{"EffectLastSlot", Command::kEffect, 21, 0,
                                 Report{0x07, 0xFF, 0xFF, 0x15, 0x03, 0x00, 0x01, 0x01}},
                      ReportCase{"EffectPastTheEnd", Command::kEffect, 22, 0, std::nullopt},
                      ReportCase{"EffectNegative", Command::kEffect, -2, 0, std::nullopt},
                      ReportCase{"EffectNoSelection", Command::kEffect, -1, -1, std::nullopt},
                      ReportCase{"EffectCurrentOutOfRange", Command::kEffect, -1, 22, std::nullopt},
                      ReportCase{"DelayedRawOrder", Command::kDelayedEffect, 5, 0,
                                 Report{0x07, 0xFF, 0xFF, 0x05, 0x05, 0x02, 0x01, 0x02}},
                      ReportCase{"DelayedCurrent", Command::kDelayedEffect, -1, 4,
                                 Report{0x07, 0xFF, 0xFF, 0xFF, 0x04, 0x01, 0x00, 0x01}},
                      ReportCase{"DelayedPastTheEnd", Command::kDelayedEffect, 22, 0, std::nullopt},
                      ReportCase{"DelayedNoSelection", Command::kDelayedEffect, -1, -1,
                                 std::nullopt},
                      ReportCase{"SideLevelAndMode", Command::kSide, 5, 0,
                                 Report{0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x75, 0x00}},
                      ReportCase{"SideLastMode", Command::kSide, 11, 0,
                                 Report{0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x5B, 0x00}},
                      ReportCase{"SideCurrent", Command::kSide, -1, 3,
                                 Report{0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x5F, 0x00}},
                      ReportCase{"SidePastTheEnd", Command::kSide, 12, 0, std::nullopt},
                      ReportCase{"SideNegative", Command::kSide, -2, 0, std::nullopt},
                      ReportCase{"SideNoSelection", Command::kSide, -1, -1, std::nullopt},
                      ReportCase{"SideCurrentOutOfRange", Command::kSide, -1, 12, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LightingCommandsTest, ReportsInTheSameInstantAreSpacedFromEndToStart) {
    OpenKeyboard();
    std::vector<int64_t> starts;
    // Each feature report takes kSendDurationMs on the fake clock, so the end of one send and the
    // start of the next differ.
    platform_.SetCallHook([&](const fakes::RecordedHidCall& call) {
        if (call.kind == HidCall::kSetFeature) {
            starts.push_back(clock_.NowMs());
            clock_.Advance(kSendDurationMs);
        }
    });
    commands_.StampLastCommandTime();
    const int64_t opened = clock_.NowMs();

    commands_.SendEffectReport(3);
    const int64_t firstEnded = commands_.lastCommandTime();
    commands_.SendSideReport(2);
    commands_.SendEffectReport(-1);

    ASSERT_EQ(starts.size(), 3u);
    EXPECT_GE(starts[0], opened + LightingCommands::kPacingMs);
    // The stamp is taken after the send, at its end, not at its start.
    EXPECT_EQ(firstEnded, starts[0] + kSendDurationMs);
    EXPECT_GE(starts[1], firstEnded + LightingCommands::kPacingMs);
    // Pacing counts from the end of the previous report to the start of the next, so consecutive
    // starts are at least duration plus pacing apart.
    EXPECT_GE(starts[2], starts[1] + kSendDurationMs + LightingCommands::kPacingMs);
    EXPECT_EQ(commands_.lastCommandTime(), starts[2] + kSendDurationMs);
}

TEST_F(LightingCommandsTest, WaitsOnlyForTheRestOfThePacingTime) {
    OpenKeyboard();
    struct Gap {
        int64_t sinceLast;
        std::vector<int64_t> expectedSleeps;
    };
    // The wait is the pacing time less the time since the last report: 60 ms since gives a 40 ms
    // sleep, and 100 ms or more gives none.
    const Gap gaps[] = {{0, {100}}, {1, {99}}, {60, {40}}, {99, {1}}, {100, {}}, {5000, {}}};
    for (const Gap& gap : gaps) {
        commands_.SendEffectReport(0);
        // Taken after the first report, so only the second report's wait is counted.
        const std::size_t sleepsBefore = clock_.sleeps().size();
        clock_.Advance(gap.sinceLast);
        commands_.SendSideReport(0);
        const std::vector<int64_t> slept(clock_.sleeps().begin() + sleepsBefore,
                                         clock_.sleeps().end());
        EXPECT_EQ(slept, gap.expectedSleeps) << "gap " << gap.sinceLast;
    }
}

TEST_F(LightingCommandsTest, DelayedReportIsNeitherPacedNorStamped) {
    OpenKeyboard();
    commands_.StampLastCommandTime();
    const int64_t opened = commands_.lastCommandTime();
    // Two resends back to back, right after the stamp, with no sleep between them.
    commands_.ResendEffectLater(0);
    commands_.ResendEffectLater(1);
    EXPECT_TRUE(clock_.sleeps().empty());
    EXPECT_EQ(commands_.lastCommandTime(), opened);
    EXPECT_EQ(SentFeatures().size(), 2u);
}

TEST_F(LightingCommandsTest, AbsentKeyboardStillPacesAndStamps) {
    commands_.StampLastCommandTime();
    // With no device opened, nothing reaches the platform, yet each report still waits the full
    // 100 ms and restamps the time.
    commands_.SendEffectReport(0);
    commands_.SendSideReport(0);
    EXPECT_EQ(clock_.sleeps(), (std::vector<int64_t>{100, 100}));
    EXPECT_EQ(commands_.lastCommandTime(), clock_.NowMs());
    EXPECT_TRUE(platform_.Calls(HidCall::kSetFeature).empty());
}

TEST_F(LightingCommandsTest, FirmwareVersionIsReadIntoTheQueryBuffer) {
    OpenKeyboard();
    EXPECT_EQ(commands_.firmwareVersion(), -1);
    commands_.StampLastCommandTime();
    const int64_t opened = commands_.lastCommandTime();
    clock_.Advance(5);
    commands_.QueryFirmwareVersion();
    // The fake answers 0x01, 0x00 after the report id, read as 0x01 * 256 + 0x00 = 256.
    EXPECT_EQ(commands_.firmwareVersion(), 256);
    EXPECT_EQ(SentFeatures(), Sent{Bytes(lighting::kFirmwareVersionQuery)});
    // The fake answers by the report id in the buffer's first byte.
    ASSERT_EQ(platform_.Calls(HidCall::kGetFeature).size(), 1u);
    EXPECT_TRUE(platform_.Calls(HidCall::kGetFeature)[0].succeeded);
    EXPECT_TRUE(clock_.sleeps().empty());
    // The query neither waits for pacing nor restamps the last command time.
    EXPECT_EQ(commands_.lastCommandTime(), opened);
}

struct VersionCase {
    const char* name;
    std::vector<uint8_t> answer;  // empty: the keyboard does not answer
    bool setFeatureFails;
    int32_t expected;
};

class FirmwareVersionAnswerTest : public LightingCommandsTest,
                                  public ::testing::WithParamInterface<VersionCase> {};

// The first query sets 256, so a kept value can be told apart from the -1 that means never read.
TEST_P(FirmwareVersionAnswerTest, UpdatesOnlyOnAnAnswer) {
    const VersionCase& c = GetParam();
    OpenKeyboard();
    commands_.QueryFirmwareVersion();
    ASSERT_EQ(commands_.firmwareVersion(), 256);
    platform_.Update(kKeyboardPath, [&](fakes::FakeHidInterface& keyboard) {
        keyboard.setFeatureFails = c.setFeatureFails;
        keyboard.featureAnswers.clear();
        if (!c.answer.empty()) {
            keyboard.featureAnswers[0x07] = c.answer;
        }
    });
    commands_.QueryFirmwareVersion();
    EXPECT_EQ(commands_.firmwareVersion(), c.expected);
}

// Bytes 1 and 2 form major * 256 + minor, read as unsigned, so 0xFF, 0x80 give 0xFF80. If the
// query's own set-feature fails, or no answer comes, the previous 256 stays, even when the answer
// on offer would give 0x200.
INSTANTIATE_TEST_SUITE_P(
    Answers, FirmwareVersionAnswerTest,
    ::testing::Values(VersionCase{"MajorAndMinor", {0x07, 0x01, 0x0A, 0, 0, 0, 0, 0}, false, 0x10A},
                      VersionCase{"EarlyVersion", {0x07, 0x00, 0x00, 0, 0, 0, 0, 0}, false, 0},
                      VersionCase{
                          "UnsignedBytes", {0x07, 0xFF, 0x80, 0, 0, 0, 0, 0}, false, 0xFF80},
                      VersionCase{"QueryRefused", {0x07, 0x02, 0x00, 0, 0, 0, 0, 0}, true, 256},
                      VersionCase{"NoAnswer", {}, false, 256}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LightingCommandsTest, VersionQueryNeedsAnOpenKeyboard) {
    commands_.QueryFirmwareVersion();
    EXPECT_EQ(commands_.firmwareVersion(), -1);
    OpenKeyboard();
    commands_.QueryFirmwareVersion();
    device_.Close();
    platform_.ClearCalls();
    // With the device closed the query makes no HID call at all and keeps the last version read.
    commands_.QueryFirmwareVersion();
    EXPECT_EQ(commands_.firmwareVersion(), 256);
    EXPECT_TRUE(platform_.Calls().empty());
    // Forgetting returns the version to -1, the same value as before any query.
    commands_.ForgetFirmwareVersion();
    EXPECT_EQ(commands_.firmwareVersion(), -1);
}

// The reset goes out as one output report write, with no feature report and no pacing wait.
TEST_F(LightingCommandsTest, FactoryResetIsOneOutputReport) {
    OpenKeyboard();
    commands_.SendFactoryReset();
    const auto writes = platform_.Calls(HidCall::kWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].data, Bytes(lighting::kFactoryResetReport));
    EXPECT_TRUE(platform_.Calls(HidCall::kSetFeature).empty());
    EXPECT_TRUE(clock_.sleeps().empty());
}

}  // namespace
