// The keyboard writer's own thread: jobs in the order given, the pacing kept there (on an
// injected clock) while the asking thread goes on, holds, waits for answers and the end.
#include "lighting/KeyboardWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "FakeClock.h"
#include "fakes/FakeHidPlatform.h"
#include "fakes/TraceCapture.h"
#include "lighting/LightingQueue.h"

namespace {

using fakes::HidCall;

// A fake clock whose sleeps block until the test lets them go, so a test can look at the
// asking thread while the writer is in the middle of a pacing wait.
class GatedClock final : public IMillisecondClock {
public:
    int64_t NowMs() override { return clock_.NowMs(); }
    void SleepMs(int64_t ms) override {
        std::unique_lock lock(mutex_);
        ++sleepers_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --sleepers_;
        clock_.Advance(ms);
        slept_.push_back(ms);
    }
    bool WaitForSleeper() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return sleepers_ > 0; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Advance(int64_t ms) { clock_.Advance(ms); }
    std::vector<int64_t> Slept() {
        std::lock_guard lock(mutex_);
        return slept_;
    }

private:
    FakeClock clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int sleepers_ = 0;
    bool open_ = false;
    std::vector<int64_t> slept_;
};

class KeyboardWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::FakeHidInterface keyboard;
        keyboard.path = kPath;
        keyboard.caps = platform::HidCaps{0x01, 0xFF00, 0, 8, 8};
        keyboard.featureAnswers[0x07] = {0x07, 0x01, 0x00, 0, 0, 0, 0, 0};
        platform_.AddInterface(keyboard);
        ASSERT_TRUE(device_.Open(kPath, HidDevice::kDefaultOpenMode));
        platform_.ClearCalls();
        for (int i = 0; i < LedEffectTable::kSlotCount; ++i) {
            const auto b = static_cast<uint8_t>(i % 6);
            effects_.setSlot(i, {b, b, b, b});
        }
    }

    // What the keyboard took, in order: 's' for a feature report, 'w' for the output report,
    // each with its byte 3 (the effect) or byte 1 (the command).
    std::vector<std::pair<HidCall, std::vector<uint8_t>>> Sent() const {
        std::vector<std::pair<HidCall, std::vector<uint8_t>>> sent;
        for (const auto& call : platform_.Calls()) {
            if (call.kind == HidCall::kSetFeature || call.kind == HidCall::kWrite) {
                sent.emplace_back(call.kind, call.data);
            }
        }
        return sent;
    }

    const std::wstring kPath = fakes::MakeHidPath(0x258A, 0x0049, 1);
    fakes::TraceCapture quietDevice_;
    fakes::FakeHidPlatform platform_;
    fakes::ScopedHidPlatform usePlatform_{platform_};
    HidDevice device_;
    LedEffectTable effects_;
    SideLightTable sideLights_;
};

TEST_F(KeyboardWriterTest, JobsRunInTheOrderGivenAndCallWaitsForThoseBefore) {
    KeyboardWriter writer;
    std::vector<int> ran;  // only the writer thread appends
    for (int i = 0; i < 100; ++i) {
        writer.Post([&ran, i] { ran.push_back(i); });
    }
    std::size_t seenByCall = 0;
    writer.Call([&] { seenByCall = ran.size(); });
    EXPECT_EQ(seenByCall, 100u);
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i) {
        expected[i] = i;
    }
    EXPECT_EQ(ran, expected);
}

// The pacing sleeps on the writer: the asking thread has queued a whole burst while the
// writer still waits before the first report; then they go out in order, each at least
// the pacing time after the end of the one before, the reset last.
TEST_F(KeyboardWriterTest, BurstIsQueuedAtOnceAndSentPacedInOrder) {
    GatedClock clock;
    LightingCommands commands(device_, effects_, sideLights_, clock);
    std::vector<int64_t> starts;  // on the writer thread only, read after Flush
    platform_.SetCallHook([&](const fakes::RecordedHidCall& call) {
        if (call.kind == HidCall::kSetFeature) {
            starts.push_back(clock.NowMs());
            clock.Advance(30);
        }
    });
    KeyboardWriter writer;
    LightingQueue queue(commands, writer);
    queue.StampLastCommandTime();
    for (int i = 0; i < 5; ++i) {
        effects_.setSlot(1, {static_cast<uint8_t>(i), 0, 0, 0});
        queue.SendEffectReport(1);
        queue.SendSideReport(i);
    }
    queue.SendFactoryReset();
    ASSERT_TRUE(clock.WaitForSleeper());
    EXPECT_TRUE(Sent().empty());  // the writer is still in its first pacing wait
    clock.Open();
    writer.Flush();

    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 11u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sent[2 * i].second[3], 0x01);
        EXPECT_EQ(sent[2 * i].second[4], i) << "each report carries the value it was asked with";
        EXPECT_EQ(sent[2 * i + 1].second[3], 0x20);
        EXPECT_EQ(sent[2 * i + 1].second[6] & 0x0F, i);
    }
    EXPECT_EQ(sent[10].first, HidCall::kWrite);
    EXPECT_EQ(sent[10].second, std::vector<uint8_t>(lighting::kFactoryResetReport.begin(),
                                                    lighting::kFactoryResetReport.end()));
    ASSERT_EQ(starts.size(), 10u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i], starts[i - 1] + 30 + LightingCommands::kPacingMs);
    }
    EXPECT_EQ(clock.Slept(), std::vector<int64_t>(10, 100));
}

TEST_F(KeyboardWriterTest, HeldJobsWaitForReleaseOrForACall) {
    KeyboardWriter writer;
    std::atomic<int> ran{0};
    writer.Hold();
    writer.Post([&] { ++ran; });
    writer.Post([&] { ++ran; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(writer.Pending(), 2u);
    writer.Release();
    writer.Flush();
    EXPECT_EQ(ran.load(), 2);

    writer.Hold();
    writer.Post([&] { ++ran; });
    int seen = 0;
    writer.Call([&] { seen = ran.load(); });  // would never return if the hold stayed
    EXPECT_EQ(seen, 3);
}

// What the user asked for still reaches the keyboard when the program ends right after.
TEST_F(KeyboardWriterTest, EndingSendsWhatIsQueued) {
    LightingCommands commands(device_, effects_, sideLights_, SteadyMillisecondClock());
    {
        KeyboardWriter writer;
        LightingQueue queue(commands, writer);
        writer.Hold();
        queue.SendEffectReport(2);
        queue.SendSideReport(3);
        queue.SendFactoryReset();
    }
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].second[3], 0x02);
    EXPECT_EQ(sent[1].second[3], 0x20);
    EXPECT_EQ(sent[2].first, HidCall::kWrite);
}

// A keyboard that goes away with reports queued: they fail quietly, in order, with the
// pacing kept, and the version asked for after them keeps its last value.
TEST_F(KeyboardWriterTest, KeyboardGoneMidQueue) {
    FakeClock clock;
    LightingCommands commands(device_, effects_, sideLights_, clock);
    KeyboardWriter writer;
    LightingQueue queue(commands, writer);
    queue.QueryFirmwareVersion();
    ASSERT_EQ(queue.firmwareVersion(), 256);
    writer.Hold();
    queue.SendEffectReport(0);
    writer.Post([this] { device_.Close(); });
    queue.SendEffectReport(1);
    queue.SendSideReport(1);
    queue.QueryFirmwareVersion();
    EXPECT_EQ(queue.firmwareVersion(), 256);
    const auto sets = platform_.Calls(HidCall::kSetFeature);
    ASSERT_EQ(sets.size(), 2u);  // the query, then the one report before the keyboard went
    EXPECT_EQ(sets[1].data[3], 0x00);
    EXPECT_EQ(clock.sleeps(), (std::vector<int64_t>{100, 100}));
}

// Many threads may hand in jobs; each one's own jobs keep their order.
TEST_F(KeyboardWriterTest, EachThreadsJobsKeepTheirOrder) {
    KeyboardWriter writer;
    std::vector<std::pair<int, int>> ran;  // (thread, sequence), writer thread only
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&writer, &ran, t] {
            for (int i = 0; i < 200; ++i) {
                writer.Post([&ran, t, i] { ran.emplace_back(t, i); });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    writer.Flush();
    ASSERT_EQ(ran.size(), 800u);
    std::vector<int> next(4, 0);
    for (const auto& [thread, sequence] : ran) {
        EXPECT_EQ(sequence, next[thread]++);
    }
}

}  // namespace
