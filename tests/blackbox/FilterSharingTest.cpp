// The filter driver under overload and shared by several clients, with the built program
// against the simulator: whatever happens, the system and the virtual device end holding what
// the keyboard holds, and no key reaches both or neither.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "RemapRun.h"
#include "platform/FilterProtocol.h"
#include "sim/ControlClient.h"

namespace blackbox {
namespace {

const std::string kVirtualB = "\"name\":\"B\"";
const std::string kSystemA = "\"key\":\"A\"";
const std::string kSystemC = "\"key\":\"C\"";
const std::string kSystemD = "\"key\":\"D\"";

std::vector<std::string> Records(const ProgramRun& run, const std::string& channel) {
    return run.Control("read " + channel).value_or(std::vector<std::string>{});
}

// Taps keys in turn at a typist's pace, over one control connection.
bool Type(const ProgramRun& run, const std::vector<std::string>& keys, int taps, int perSecond) {
    sim::ControlClient control;
    if (!control.Connect(run.root() + "/control")) {
        return false;
    }
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < taps; ++i) {
        const auto answer = control.Execute("tap " + keys[i % keys.size()]);
        if (!answer || !sim::Succeeded(*answer)) {
            return false;
        }
        next += std::chrono::milliseconds(1000 / perSecond);
        std::this_thread::sleep_until(next);
    }
    return true;
}

// The program stops reading while it holds B for A; a tap of C takes the request it left
// waiting, then A comes up and typing goes on for 6 s, far more than the driver keeps for one
// client. Once it runs again, B must be up, and every tap of C and D must have reached the
// system whole.
TEST(FilterSharingTest, APausedProgramCatchesUpWithNothingHeld) {
    ProgramRun run;
    ASSERT_TRUE(StartWithARemappedToB(run)) << run.ProgramErrors();
    ASSERT_TRUE(run.Control("press A"));
    ASSERT_TRUE(
        WaitFor([&] { return CountStrokes(Records(run, "virtual"), kVirtualB).presses == 1; }));
    ASSERT_TRUE(run.SignalProgram(SIGSTOP));
    ASSERT_TRUE(run.Control("tap C"));
    ASSERT_TRUE(run.Control("release A"));
    ASSERT_TRUE(Type(run, {"C", "D"}, 150, 25));
    ASSERT_TRUE(run.SignalProgram(SIGCONT));
    // Everything has come out once B is up and C and D show in full, however long the
    // catching up takes; then nothing more may come.
    EXPECT_TRUE(WaitFor([&] {
        const auto system = Records(run, "system");
        return CountStrokes(Records(run, "virtual"), kVirtualB) == Strokes{1, 1} &&
               CountStrokes(system, kSystemC) == Strokes{76, 76} &&
               CountStrokes(system, kSystemD) == Strokes{75, 75};
    }));
    ASSERT_TRUE(Settled(run));

    const Strokes b = CountStrokes(Records(run, "virtual"), kVirtualB);
    EXPECT_EQ(b.presses, b.releases) << "B is left held";
    EXPECT_EQ(b.presses, 1);
    EXPECT_EQ(CountStrokes(Records(run, "system"), kSystemC), (Strokes{76, 76}));
    EXPECT_EQ(CountStrokes(Records(run, "system"), kSystemD), (Strokes{75, 75}));
    EXPECT_EQ(CountStrokes(Records(run, "system"), kSystemA), (Strokes{0, 0}));
    EXPECT_TRUE(run.ProgramRunning());
}

// A second client is connected, idle, when the program crashes: the program's list goes with
// it, so A reaches the system again instead of going dead.
TEST(FilterSharingTest, AKilledProgramsKeysReachTheSystemWhileAnotherClientStays) {
    ProgramRun run;
    ASSERT_TRUE(StartWithARemappedToB(run)) << run.ProgramErrors();
    RawFilterClient other(run);
    ASSERT_TRUE(other.Ask(filterproto::kStartMonitorFirst));
    ASSERT_TRUE(run.SignalProgram(SIGKILL));
    ASSERT_TRUE(run.WaitProgramExit());
    ASSERT_TRUE(run.Control("tap A"));
    EXPECT_TRUE(WaitFor([&] {
        return CountStrokes(Records(run, "system"), kSystemA) == Strokes{1, 1};
    }));
    EXPECT_TRUE(run.Control("diverted").value_or(std::vector<std::string>{"?"}).empty());
}

// Another client lists C while the program lists A: each keeps its own key, and neither list
// lets a key reach the system as well as a client (a doubled keystroke).
TEST(FilterSharingTest, AnotherClientsListNeitherDoublesNorTakesTheProgramsKeys) {
    ProgramRun run;
    ASSERT_TRUE(StartWithARemappedToB(run)) << run.ProgramErrors();
    RawFilterClient other(run);
    ASSERT_TRUE(other.Divert({0x70006}));  // C
    for (const char* key : {"A", "C", "A"}) {
        ASSERT_TRUE(run.Control(std::string("tap ") + key));
    }
    ASSERT_TRUE(WaitFor([&] {
        return CountStrokes(Records(run, "virtual"), kVirtualB) == Strokes{2, 2};
    }));
    ASSERT_TRUE(Settled(run));
    EXPECT_EQ(CountStrokes(Records(run, "virtual"), kVirtualB), (Strokes{2, 2}));
    EXPECT_EQ(CountStrokes(Records(run, "system"), kSystemA), (Strokes{0, 0}));
    EXPECT_EQ(CountStrokes(Records(run, "system"), kSystemC), (Strokes{0, 0}));
    EXPECT_EQ(run.Control("diverted").value_or(std::vector<std::string>{}).size(), 2u);
}

}  // namespace
}  // namespace blackbox
