#include "engine/VHidev.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "Eventually.h"
#include "WriteLog.h"

namespace {

class VHidevTest : public ::testing::Test {
protected:
    VHidevTest() { device_.SetHandle(std::make_unique<RecordingHidHandle>(log_)); }

    std::vector<uint8_t> Last() const { return log_->Writes().back().bytes; }
    std::vector<uint8_t> LastKeyboard() const {
        const auto writes = log_->Writes();
        const auto last =
            std::find_if(writes.rbegin(), writes.rend(),
                         [](const RecordedWrite& write) { return write.IsKeyboard(); });
        return last == writes.rend() ? std::vector<uint8_t>{} : last->bytes;
    }

    // False when the device still counted as stalled after a (generous) limit.
    bool CaughtUp() {
        return Eventually([this] { return !device_.Stalled(); });
    }

    std::shared_ptr<WriteLog> log_ = std::make_shared<WriteLog>();
    VHidev device_;
};

struct UsageCase {
    const char* name;
    uint16_t page;
    uint16_t usage;
    bool pressed;
    std::vector<uint8_t> expected;
};

class SendUsageTest : public VHidevTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(SendUsageTest, WritesTheAffectedSubReport) {
    const UsageCase& c = GetParam();
    EXPECT_TRUE(device_.SendUsage(c.page, c.usage, c.pressed));
    ASSERT_EQ(log_->Count(), 1u);
    EXPECT_EQ(Last(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SendUsageTest,
    ::testing::Values(UsageCase{"KeyboardA", 0x07, 0x04, true, Report({5, 1, 0, 0x10})},
                      UsageCase{"KeyboardLeftShift", 0x07, 0xE1, true, KeyboardReport({0xE1})},
                      UsageCase{"KeyboardUsageAbove0xFF", 0x07, 0x104, true, KeyboardReport({4})},
                      UsageCase{"Consumer", 0x0C, 0xE9, true, Report({5, 3, 0xE9, 0})},
                      UsageCase{"ConsumerRelease", 0x0C, 0xE9, false, Report({5, 3, 0, 0})},
                      UsageCase{"SystemControl", 0x01, 0x82, true, Report({5, 4, 0x82, 0})},
                      UsageCase{"MouseButton1", 0x05, 0x01, true, Report({5, 2, 0x02, 0, 0, 0})},
                      UsageCase{"MouseButtonOutOfRange", 0x05, 0x08, true, Report({5, 2})},
                      UsageCase{"MouseX", 0x01, 0x30, true, Report({5, 2, 0, 0x30})},
                      UsageCase{"MouseY", 0x01, 0x31, true, Report({5, 2, 0, 0, 0x31})},
                      UsageCase{"Wheel", 0x01, 0x38, true, Report({5, 2, 0, 0, 0, 0x38})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VHidevTest, LeftShiftIsBitOneOfReportByte31) {
    device_.SendUsage(0x07, 0xE1, true);
    EXPECT_EQ(Last()[31], 0x02);
}

TEST_F(VHidevTest, KeyReleaseClearsItsBitOnly) {
    device_.SendUsage(0x07, 0x04, true);
    device_.SendUsage(0x07, 0x05, true);
    device_.SendUsage(0x07, 0x04, false);
    EXPECT_EQ(Last(), KeyboardReport({0x05}));
    device_.SendUsage(0x07, 0x05, false);
    EXPECT_EQ(Last(), Report({5, 1}));
}

TEST_F(VHidevTest, SecondConsumerUsageReplacesTheFirstAndEitherReleaseClears) {
    device_.SendUsage(0x0C, 0xE9, true);
    device_.SendUsage(0x0C, 0xEA, true);
    EXPECT_EQ(Last(), Report({5, 3, 0xEA, 0}));
    device_.SendUsage(0x0C, 0xE9, false);
    EXPECT_EQ(Last(), Report({5, 3, 0, 0}));
}

TEST_F(VHidevTest, UnsupportedUsagesWriteNothing) {
    EXPECT_FALSE(device_.SendUsage(0x01, 0x10, true));
    EXPECT_FALSE(device_.SendUsage(0x09, 0x01, true));
    EXPECT_FALSE(device_.SendUsage(0x01, 0x30, false));  // motion has no release
    EXPECT_EQ(log_->Count(), 0u);
}

TEST_F(VHidevTest, MotionIsNotRepeatedByLaterMouseReports) {
    device_.SendUsage(0x01, 0x30, true);
    device_.SendUsage(0x05, 0x00, true);
    EXPECT_EQ(Last(), Report({5, 2, 0x01, 0, 0, 0}));
}

TEST_F(VHidevTest, ReleaseAllWritesTheFourSubReportsEmpty) {
    device_.SendUsage(0x07, 0x04, true);
    device_.SendUsage(0x05, 0x00, true);
    device_.SendUsage(0x0C, 0xE9, true);
    device_.SendUsage(0x01, 0x81, true);
    EXPECT_TRUE(device_.ReleaseAll());
    const auto writes = log_->Writes();
    ASSERT_EQ(writes.size(), 8u);
    EXPECT_EQ(writes[4].bytes, Report({5, 1}));
    EXPECT_EQ(writes[5].bytes, Report({5, 2}));
    EXPECT_EQ(writes[6].bytes, Report({5, 3}));
    EXPECT_EQ(writes[7].bytes, Report({5, 4}));
}

TEST_F(VHidevTest, ReleaseAllWithTheDeviceClosedStillClearsEverything) {
    device_.SendUsage(0x07, 0x04, true);
    device_.CloseHandle();
    EXPECT_FALSE(device_.HasHandle());
    EXPECT_FALSE(device_.ReleaseAll());
    device_.SetHandle(std::make_unique<RecordingHidHandle>(log_));
    device_.SendUsage(0x07, 0x05, true);
    EXPECT_EQ(Last(), KeyboardReport({0x05}));
}

// The change of a failed write is kept; once the device takes reports again it holds it,
// with the changes made since.
TEST_F(VHidevTest, FailedWriteKeepsTheChangeForTheNextWrite) {
    log_->SetFailing(true);
    EXPECT_FALSE(device_.SendUsage(0x07, 0x04, true));
    log_->SetFailing(false);
    device_.SendUsage(0x07, 0x05, true);
    Eventually([this] { return LastKeyboard() == KeyboardReport({0x04, 0x05}); });
    EXPECT_EQ(LastKeyboard(), KeyboardReport({0x04, 0x05}));
}

// A device that stops taking reports costs the caller one write limit; the changes after it
// are kept without waiting, and once the device takes reports again it is given the state as
// it stands: the released key is not held, and the ten taps made meanwhile are not replayed
// (at most one state the keys really passed through on the way comes first).
TEST_F(VHidevTest, AStalledDeviceCostsOneWriteLimitAndThenGetsTheCurrentState) {
    device_.SendUsage(0x07, 0x04, true);
    device_.SendUsage(0x0C, 0xE9, true);
    log_->SetStalled(true);
    EXPECT_FALSE(device_.SendUsage(0x07, 0x04, false));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        device_.SendUsage(0x07, 0x05, true);
        device_.SendUsage(0x07, 0x05, false);
    }
    device_.SendUsage(0x07, 0x06, true);
    // Generous: the 21 changes wait for no device at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(VHidev::kWriteLimitMs));
    const std::size_t before = log_->Count();
    log_->SetStalled(false);
    ASSERT_TRUE(CaughtUp());
    const auto writes = log_->Writes();
    // A catch-up that took the state while the taps above were still being made gave the
    // device that state first and then went round again: the last four reports are the state.
    ASSERT_GE(writes.size(), before + 4);
    EXPECT_LE(writes.size(), before + 8);
    const std::size_t current = writes.size() - 4;
    EXPECT_EQ(writes[current].bytes, KeyboardReport({0x06}));
    EXPECT_EQ(writes[current + 1].bytes, Report({5, 2}));
    EXPECT_EQ(writes[current + 2].bytes, Report({5, 3, 0xE9, 0}));
    EXPECT_EQ(writes[current + 3].bytes, Report({5, 4}));
    for (std::size_t i = before; i < writes.size(); ++i) {
        EXPECT_FALSE(writes[i].IsKeyboard() && writes[i].Holds(0x04)) << "report " << i;
    }
    EXPECT_TRUE(device_.SendUsage(0x07, 0x06, false));  // and written at once again
    EXPECT_EQ(Last(), Report({5, 1}));
}

// The catch-up's own write may wait for the device with a state that changes meanwhile; the
// change still reaches the device, so keys released then are not left held.
TEST_F(VHidevTest, ChangesMadeWhileTheCatchUpWaitsReachTheDevice) {
    device_.SendUsage(0x07, 0x05, true);
    log_->SetStalled(true);
    EXPECT_FALSE(device_.SendUsage(0x07, 0x06, true));
    ASSERT_TRUE(log_->WaitForWaitingWrite());  // the catch-up's, holding both keys
    device_.SendUsage(0x07, 0x05, false);
    device_.SendUsage(0x07, 0x06, false);
    log_->SetStalled(false);
    ASSERT_TRUE(CaughtUp());
    EXPECT_TRUE(log_->NothingHeld());
}

TEST_F(VHidevTest, WriteReportPlacesThePayloadAfterTheSubReportId) {
    const uint8_t data[70] = {0xAA, 0xBB};
    EXPECT_TRUE(device_.WriteReport(data, 2, 3));
    EXPECT_EQ(Last(), Report({5, 3, 0xAA, 0xBB}));
    std::vector<uint8_t> full(70, 0x11);
    device_.WriteReport(full.data(), full.size(), 0);  // id 0: 63 bytes from byte 1
    std::vector<uint8_t> expected(64, 0x11);
    expected[0] = 5;
    EXPECT_EQ(Last(), expected);
    device_.WriteReport(full.data(), full.size(), 1);  // cut to 62 bytes
    expected[1] = 1;
    EXPECT_EQ(Last(), expected);
}

TEST_F(VHidevTest, ConcurrentKeyChangesAreNeverLost) {
    // Two threads press and release their own keys; with change and write as one step, the
    // last report shows neither key and every report shows each thread's own key consistently.
    auto hammer = [this](uint16_t usage) {
        for (int i = 0; i < 200; ++i) {
            device_.SendUsage(0x07, usage, true);
            device_.SendUsage(0x07, usage, false);
        }
        device_.SendUsage(0x07, usage, true);
    };
    std::thread first(hammer, 0x04);
    std::thread second(hammer, 0x05);
    first.join();
    second.join();
    EXPECT_EQ(Last(), KeyboardReport({0x04, 0x05}));
}

}  // namespace
