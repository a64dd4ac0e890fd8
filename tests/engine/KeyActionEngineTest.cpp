#include "engine/KeyActionEngine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RecordingOutput.h"
#include "TestClocks.h"

namespace {

constexpr uint32_t kMacroKey = 0x0007003A;  // F1, the re-assigned key
constexpr uint32_t kOtherKey = 0x0007003B;  // F2, re-mapped to X
constexpr uint32_t kPlainKey = 0x0007003C;  // F3, no record
constexpr uint8_t kA = 0x04;
constexpr uint8_t kB = 0x05;
constexpr uint8_t kX = 0x1B;

MacroStep Down(uint8_t usage, uint32_t delay) {
    return {0x00070000u | usage, 1, delay, L""};
}
MacroStep Up(uint8_t usage, uint32_t delay) {
    return {0x00070000u | usage, 0, delay, L""};
}

class KeyActionTest : public ::testing::Test {
protected:
    void Add(const KeyRecord& record) { table_.AddOrReplace(record); }
    void Press(uint32_t code) { engine_.OnFilterKeyEvent(code >> 16, code & 0xFFFF, true); }
    void Release(uint32_t code) { engine_.OnFilterKeyEvent(code >> 16, code & 0xFFFF, false); }
    // Waits (generously) until the player has written `count` more reports.
    bool AwaitWrites(std::size_t count) { return log_->WaitForCount(log_->Count() + count); }
    bool NothingHeld() const { return log_->NothingHeld(); }
    bool EverHeld(uint8_t usage) const { return log_->EverHeld(usage); }

    SteppingClock clock_;
    RecordingOutput output_{clock_};
    std::shared_ptr<WriteLog> log_ = output_.log;
    KeyRecordTable table_;
    FilterChannel channel_;
    KeyActionEngine engine_{table_, output_.device, channel_, clock_};
};

TEST_F(KeyActionTest, CountedMacroWritesItsPassesWithTheirDelaysThenItsReleases) {
    Add(MakeRecord(kMacroKey, 2, 3, {Down(kA, 10), Up(kA, 10)}));
    Press(kMacroKey);
    Release(kMacroKey);
    ASSERT_TRUE(log_->WaitForCount(7));
    engine_.StopPlayer();
    const auto writes = log_->Writes();
    ASSERT_EQ(writes.size(), 7u);
    const auto held = KeyboardReport({kA});
    const auto none = KeyboardReport({});
    const std::vector<std::vector<uint8_t>> expected{held, none, held, none, held, none, none};
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].bytes, expected[i]) << "write " << i;
        EXPECT_EQ(writes[i].ms - writes[0].ms, 10 * i) << "write " << i;
    }
}

// Steps are due their delays after the first one, however long each write takes: the time of
// the writes does not pile up over the macro.
TEST(MacroScheduleTest, WritesTakingTimeDoNotDelayLaterSteps) {
    SlowWriteClock clock(400);
    RecordingOutput output(clock);
    KeyRecordTable table;
    table.AddOrReplace(MakeRecord(kMacroKey, 2, 3, {Down(kA, 10), Up(kA, 10)}));
    FilterChannel channel;
    KeyActionEngine engine(table, output.device, channel, clock);
    engine.OnFilterKeyEvent(kMacroKey >> 16, kMacroKey & 0xFFFF, true);
    ASSERT_TRUE(output.log->WaitForCount(6));
    engine.StopPlayer();
    const auto writes = output.log->Writes();
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(writes[i].ms - writes[0].ms, 10 * i) << "write " << i;
    }
}

struct PassCase {
    const char* name;
    int32_t play;
    int32_t repeat;
    std::size_t writes;  // passes of one step, then one release
};

class PassCountTest : public KeyActionTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassCountTest, PlaysItsPassesOnly) {
    const PassCase& c = GetParam();
    Add(MakeRecord(kMacroKey, c.play, c.repeat, {Down(kA, 5)}));
    Press(kMacroKey);
    if (c.writes > 0) {
        ASSERT_TRUE(log_->WaitForCount(c.writes));
    }
    // Idle passes follow a finished macro; a stop waits for the one in progress.
    engine_.StopPlayer();
    EXPECT_EQ(log_->Count(), c.writes);
    EXPECT_TRUE(NothingHeld());
}

INSTANTIATE_TEST_SUITE_P(Modes, PassCountTest,
                         ::testing::Values(PassCase{"CountedOnce", 2, 1, 2},
                                           PassCase{"CountedTwice", 2, 2, 3},
                                           PassCase{"CountedZero", 2, 0, 0},
                                           PassCase{"CountedBelowMinusOne", 2, -5, 0},
                                           PassCase{"ModeEightPlaysOnce", 8, 0, 2},
                                           PassCase{"ModeSevenDoesNothing", 7, 3, 0},
                                           PassCase{"ModeZeroDoesNothing", 0, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One line of a play-mode script: an event, or a check of the player's state.
enum class Op { kPress, kRelease, kAwaitWrites, kExpectPlaying, kExpectIdle };
struct Line {
    Op op;
    uint32_t value = 0;
};
struct ScriptCase {
    const char* name;
    int32_t play;
    std::vector<Line> script;
};

Line Press(uint32_t code) {
    return {Op::kPress, code};
}
Line Release(uint32_t code) {
    return {Op::kRelease, code};
}
Line Writes(uint32_t count) {
    return {Op::kAwaitWrites, count};
}
Line Playing() {
    return {Op::kExpectPlaying};
}
Line Idle() {
    return {Op::kExpectIdle};
}

class StopRuleTest : public KeyActionTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(StopRuleTest, FollowsTheScript) {
    const ScriptCase& c = GetParam();
    Add(MakeRecord(kMacroKey, c.play, 1, {Down(kA, 3), Down(kB, 3), Up(kA, 3), Up(kB, 3)}));
    Add(MakeRecord(kOtherKey, 1, 1, {Up(kX, 0)}));
    for (std::size_t i = 0; i < c.script.size(); ++i) {
        const Line& line = c.script[i];
        switch (line.op) {
            case Op::kPress:
                KeyActionTest::Press(line.value);
                break;
            case Op::kRelease:
                KeyActionTest::Release(line.value);
                break;
            case Op::kAwaitWrites:
                ASSERT_TRUE(AwaitWrites(line.value)) << "line " << i;
                break;
            case Op::kExpectPlaying:
                EXPECT_TRUE(engine_.PlayerRunning()) << "line " << i;
                break;
            case Op::kExpectIdle:
                EXPECT_FALSE(engine_.PlayerRunning()) << "line " << i;
                EXPECT_TRUE(NothingHeld()) << "line " << i;
                break;
        }
    }
    EXPECT_FALSE(EverHeld(kX)) << "a swallowed key acted";
    engine_.StopPlayer();
    EXPECT_TRUE(NothingHeld());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StopRuleTest,
    ::testing::Values(ScriptCase{"WhileHeldStopsOnItsRelease",
                                 3,
                                 {Press(kMacroKey), Writes(5), Playing(), Release(kPlainKey),
                                  Writes(3), Playing(), Release(kMacroKey), Idle()}},
                      ScriptCase{
                          "ToggleStopsOnTheNextPressAndStartsOnTheThird",
                          4,
                          {Press(kMacroKey), Writes(3), Release(kMacroKey), Writes(3), Playing(),
                           Press(kMacroKey), Idle(), Release(kMacroKey), Idle(), Press(kMacroKey),
                           Writes(3), Playing(), Press(kMacroKey), Idle()}},
                      ScriptCase{"UntilOtherKeyIgnoresItsOwnKeyAndSwallowsTheOther",
                                 5,
                                 {Press(kMacroKey), Writes(3), Press(kMacroKey), Writes(3),
                                  Playing(), Press(kOtherKey), Idle()}},
                      ScriptCase{"UntilAnyKeyStopsOnItsOwnKeyWithoutRestarting",
                                 6,
                                 {Press(kMacroKey), Writes(3), Press(kMacroKey), Idle()}},
                      ScriptCase{"UntilAnyKeySwallowsTheOtherKey",
                                 6,
                                 {Press(kMacroKey), Writes(3), Press(kOtherKey), Idle()}},
                      ScriptCase{"MacroMayBeStoppedInTheMiddleOfAStep",
                                 3,
                                 {Press(kMacroKey), Writes(2), Release(kMacroKey), Idle(),
                                  Press(kMacroKey), Writes(1), Release(kMacroKey), Idle()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyActionTest, PressingACountedMacroAgainRestartsItFromItsFirstStep) {
    Add(MakeRecord(kMacroKey, 2, 1000, {Down(kA, 3), Down(kB, 3), Up(kB, 3), Up(kA, 3)}));
    Press(kMacroKey);
    ASSERT_TRUE(AwaitWrites(6));
    Press(kMacroKey);
    ASSERT_TRUE(AwaitWrites(2));
    engine_.StopPlayer();
    // A run never writes two reports in a row without A; the stop's releases of A and B do.
    // The first report after them that holds a key is the new run's first step.
    const auto writes = log_->Writes();
    std::size_t restart = 1;
    while (restart < writes.size() &&
           (writes[restart - 1].Holds(kA) || writes[restart].HoldsAnyKey())) {
        ++restart;
    }
    while (restart < writes.size() && !writes[restart].HoldsAnyKey()) {
        ++restart;
    }
    ASSERT_LT(restart, writes.size());
    EXPECT_EQ(writes[restart].bytes, KeyboardReport({kA}));
}

TEST_F(KeyActionTest, RemappedKeyPassesItsFirstStepsUsageOnPressAndRelease) {
    Add(MakeRecord(kMacroKey, 1, 1, {{0x000C00E9, 0, 0, L"Volume Up"}}));
    Press(kMacroKey);
    Release(kMacroKey);
    const auto writes = log_->Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes, Report({5, 3, 0xE9, 0}));
    EXPECT_EQ(writes[1].bytes, Report({5, 3, 0, 0}));
    EXPECT_FALSE(engine_.PlayerRunning());
}

TEST_F(KeyActionTest, KeysWithoutAFunctionDoNothing) {
    Add(MakeRecord(kMacroKey, 1, 1, {}));
    Press(kMacroKey);
    Release(kMacroKey);
    Press(kPlainKey);
    Release(kPlainKey);
    EXPECT_EQ(log_->Count(), 0u);
    EXPECT_FALSE(engine_.PlayerRunning());
}

TEST_F(KeyActionTest, MacroStepsActAsKeyboardKeysWhateverTheirPage) {
    Add(MakeRecord(kMacroKey, 2, 1, {{0x000C00E9, 1, 1, L""}}));
    Press(kMacroKey);
    ASSERT_TRUE(log_->WaitForCount(2));
    EXPECT_EQ(log_->Writes()[0].bytes, KeyboardReport({0xE9}));
}

// Whatever happens to the record while the key is down, the release undoes what the press sent.
struct HeldRemapCase {
    const char* name;
    std::function<void(KeyRecordTable&, KeyActionEngine&)> whileHeld;
    bool releaseReachesTheEngine;
};

class HeldRemapTest : public KeyActionTest, public ::testing::WithParamInterface<HeldRemapCase> {};

TEST_P(HeldRemapTest, NothingStaysHeld) {
    Add(MakeRecord(kOtherKey, 1, 1, {Down(kX, 0)}));
    Press(kOtherKey);
    ASSERT_TRUE(log_->Writes().back().Holds(kX));
    GetParam().whileHeld(table_, engine_);
    if (GetParam().releaseReachesTheEngine) {
        Release(kOtherKey);
    }
    EXPECT_TRUE(NothingHeld());
    EXPECT_FALSE(log_->Writes().back().Holds(kB));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HeldRemapTest,
    ::testing::Values(
        HeldRemapCase{"RecordNowMapsElsewhere",
                      [](KeyRecordTable& table, KeyActionEngine&) {
                          table.AddOrReplace(MakeRecord(kOtherKey, 1, 1, {Down(kB, 0)}));
                      },
                      true},
        HeldRemapCase{
            "RecordRemoved",
            [](KeyRecordTable& table, KeyActionEngine&) { table.RemoveByCode(kOtherKey); }, true},
        HeldRemapCase{"FactoryReset",
                      [](KeyRecordTable& table, KeyActionEngine& engine) {
                          table.ClearAll();
                          engine.StopPlayer();
                          engine.UpdateFilterKeys();
                      },
                      true},
        // The key function dialog's observer consumes the release; the main window lets go
        // of held keys when the dialog takes the events over.
        HeldRemapCase{"DialogTakesTheRelease",
                      [](KeyRecordTable&, KeyActionEngine& engine) { engine.ReleaseHeldKeys(); },
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyActionTest, ReleaseHeldKeysAlsoStopsTheMacroAndItsStopRule) {
    Add(MakeRecord(kMacroKey, 6, 0, {Down(kA, 5), Up(kA, 5)}));
    Press(kMacroKey);
    ASSERT_TRUE(AwaitWrites(1));
    engine_.ReleaseHeldKeys();
    EXPECT_FALSE(engine_.PlayerRunning());
    EXPECT_TRUE(NothingHeld());
    Add(MakeRecord(kOtherKey, 1, 1, {Down(kX, 0)}));
    Press(kOtherKey);  // not swallowed by the macro's spent stop rule
    EXPECT_TRUE(log_->Writes().back().Holds(kX));
}

// A thread object that counts how often the player looks at it, and stops it after a while.
class CountingThread : public IEasyThread {
public:
    void Lock() override { mutex_.lock(); }
    void Unlock() override { mutex_.unlock(); }
    uint32_t WaitQuit(uint32_t ms) override {
        waits.push_back(ms);
        return kWaitQuitSignalled;
    }
    uint32_t WaitQuitUntil(uint64_t /*deadlineUs*/) override { return kWaitQuitSignalled; }
    bool IsStopping() override { return ++stopTests > 1000; }

    std::vector<uint32_t> waits;
    int stopTests = 0;

private:
    std::mutex mutex_;
};

// Waits until every other thread of the process sleeps. A player that sleeps has read its
// record and waits for its stop: it holds no lock and touches the record no more.
void AwaitOtherThreadsAsleep() {
    const std::string self = std::to_string(::gettid());
    for (int attempt = 0; attempt < 5000; ++attempt) {
        bool asleep = true;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream stat(task.path() / "stat");
            std::string line;
            std::getline(stat, line);
            const std::size_t end = line.rfind(')');
            asleep = asleep &&
                     (task.path().filename() == self ||
                      (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S'));
        }
        if (asleep) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Mode 3 without steps: passes that write nothing must wait for the stop, not spin.
TEST_F(KeyActionTest, EndlessMacroWithoutStepsWaitsForItsStop) {
    Add(MakeRecord(kMacroKey, 3, 0, {}));
    Press(kMacroKey);
    // The player body runs below on this thread as well; the real player must be done with
    // the record first. Its lock, taken by a key event, orders the two.
    AwaitOtherThreadsAsleep();
    Release(kPlainKey);
    CountingThread thread;
    engine_.PlayCurrentRecord(&thread, nullptr);
    EXPECT_LT(thread.stopTests, 10);
    EXPECT_EQ(thread.waits, std::vector<uint32_t>{kWaitQuitForever});
    EXPECT_TRUE(engine_.PlayerRunning());  // the real player waits for its stop as well
    engine_.StopPlayer();
    EXPECT_FALSE(engine_.PlayerRunning());
}

}  // namespace
