// The built program against the simulator under overload: a virtual device that stops taking
// reports while keys are typed, the filter driver dropping its clients while keys are typed, and
// a filter driver that hangs up on every connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "fakes/ClosingSocket.h"
#include "sim/ControlClient.h"

namespace blackbox {
namespace {

using namespace std::chrono_literals;

// F3 is re-mapped to X, F5 to B, F6 to C.
constexpr const char* kRecords =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003c\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F3\" group=\"X\">\n"
    "\t<item code=\"7001b\" state=\"1\" delay=\"10\" name=\"X\" />\n"
    "</record>\n"
    "<record code=\"7003e\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F5\" group=\"B\">\n"
    "\t<item code=\"70005\" state=\"1\" delay=\"10\" name=\"B\" />\n"
    "</record>\n"
    "<record code=\"7003f\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F6\" group=\"C\">\n"
    "\t<item code=\"70006\" state=\"1\" delay=\"10\" name=\"C\" />\n"
    "</record>\n";
constexpr const char* kX = "0x1b";
constexpr const char* kC = "0x6";

int64_t Seq(const std::string& line) {
    static const std::regex pattern(R"re("seq":(\d+))re");
    std::smatch match;
    return std::regex_search(line, match, pattern) ? std::stoll(match[1]) : 0;
}

// The keyboard usages the virtual device holds after the records (releases by the device
// itself, when its writer goes, included).
std::set<std::string> VirtualHeld(const ProgramRun& run) {
    static const std::regex pattern(
        R"re("kind":"key","usage":"(0x[0-9a-f]+)".*"down":(true|false))re");
    std::set<std::string> held;
    for (const std::string& line :
         run.Control("read virtual").value_or(std::vector<std::string>{})) {
        std::smatch match;
        if (!std::regex_search(line, match, pattern)) {
            continue;
        }
        if (match[2] == "true") {
            held.insert(match[1]);
        } else {
            held.erase(match[1]);
        }
    }
    return held;
}

bool Monitoring(const ProgramRun& run) {
    for (const std::string& line : run.FilterRecords()) {
        if (line.find("\"code\":\"0x226044\"") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The program up, its three re-mapped keys listed and its key request pending.
void StartWithRemappedKeys(ProgramRun& run) {
    run.WriteProgramFile("record.xml", kRecords);
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] {
        const auto diverted = run.Control("diverted");
        return diverted && diverted->size() == 3 && Monitoring(run);
    })) << run.ProgramErrors();
}

// A control connection of its own, for a thread that types: far quicker than a vhidsim-ctl
// process per command, so keys come at the rate asked for.
class SimControl {
public:
    explicit SimControl(const ProgramRun& run) { client_.Connect(run.root() + "/control"); }

    bool Do(const std::string& command) {
        const auto answer = client_.Execute(command);
        return answer && sim::Succeeded(*answer);
    }
    // The answer without its status line.
    std::vector<std::string> Lines(const std::string& command) {
        auto answer = client_.Execute(command).value_or(std::vector<std::string>{});
        if (!answer.empty()) {
            answer.pop_back();
        }
        return answer;
    }

private:
    sim::ControlClient client_;
};

// Taps `key` `taps` times, at most 25 times a second, so for at least `taps` * 40 ms however
// fast the machine runs; the number of taps given.
int TapSteadily(const ProgramRun& run, const std::string& key, int taps) {
    SimControl control(run);
    const auto start = std::chrono::steady_clock::now();
    int given = 0;
    for (int tap = 0; tap < taps; ++tap) {
        std::this_thread::sleep_until(start + tap * 40ms);
        given += control.Do("tap " + key);
    }
    std::this_thread::sleep_until(start + taps * 40ms);
    return given;
}

struct StallCase {
    const char* name;
    bool releasedDuringStall;
    std::set<std::string> heldAfter;
};

void PrintTo(const StallCase& stallCase, std::ostream* out) {
    *out << stallCase.name;
}

class StalledVirtualDevice : public ::testing::TestWithParam<StallCase> {};

// F3 held (X down), the virtual device stops taking reports for 6 s while F5 is typed, 150
// taps at most 25 a second; F3 comes up during the stall or stays down. Afterwards the device
// holds what the keyboard holds, and goes on holding it.
TEST_P(StalledVirtualDevice, AfterwardsTheDeviceHoldsExactlyTheCurrentState) {
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(StartWithRemappedKeys(run));
    ASSERT_TRUE(run.Control("press F3"));
    ASSERT_TRUE(WaitFor([&] { return VirtualHeld(run) == std::set<std::string>{kX}; }));
    ASSERT_TRUE(run.Control("stall-virtual 6000"));
    auto typing = std::async(std::launch::async, [&] { return TapSteadily(run, "F5", 150); });
    std::this_thread::sleep_for(500ms);  // into the stall, on a machine that keeps up
    if (GetParam().releasedDuringStall) {
        ASSERT_TRUE(run.Control("release F3"));
    }
    EXPECT_EQ(typing.get(), 150);
    EXPECT_TRUE(WaitFor([&] { return VirtualHeld(run) == GetParam().heldAfter; }))
        << "the virtual device holds a stale state";
    // F6, never typed before, held and let go: the program takes keys in order, so once its C
    // shows, nothing typed before it is still on its way, and the state stays.
    std::set<std::string> withC = GetParam().heldAfter;
    withC.insert(kC);
    ASSERT_TRUE(run.Control("press F6"));
    EXPECT_TRUE(WaitFor([&] { return VirtualHeld(run) == withC; }));
    ASSERT_TRUE(run.Control("release F6"));
    EXPECT_TRUE(WaitFor([&] { return VirtualHeld(run) == GetParam().heldAfter; }));
    EXPECT_EQ(VirtualHeld(run), GetParam().heldAfter);
    if (!GetParam().releasedDuringStall) {
        ASSERT_TRUE(run.Control("release F3"));
        EXPECT_TRUE(WaitFor([&] { return VirtualHeld(run).empty(); }));
    }
    EXPECT_TRUE(run.ProgramRunning());
}

INSTANTIATE_TEST_SUITE_P(HeldRemappedKey, StalledVirtualDevice,
                         ::testing::Values(StallCase{"ReleasedDuringTheStall", true, {}},
                                           StallCase{"HeldAcrossTheStall", false, {kX}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the taps of F3 ended: the system got F3 itself, or the program got it and the virtual
// device shows the X it is re-mapped to. Counts the releases on both, read incrementally (the
// simulator keeps a bounded log).
class TapOutlets {
public:
    explicit TapOutlets(const ProgramRun& run) : control_(run) {}

    int Ended() {
        Read("system", R"re("code":"0x7003c","down":false)re");
        Read("virtual", R"re("kind":"key","usage":"0x1b".*"down":false)re");
        return ended_;
    }

private:
    void Read(const std::string& channel, const char* expression) {
        const std::regex pattern(expression);
        for (const std::string& line :
             control_.Lines("read " + channel + " " + std::to_string(seen_[channel]))) {
            seen_[channel] = std::max(seen_[channel], Seq(line));
            ended_ += std::regex_search(line, pattern);
        }
    }

    SimControl control_;
    std::map<std::string, int64_t> seen_;
    int ended_ = 0;
};

// The filter driver drops its clients 20 times while F3 is tapped on: each tap reaches either
// the system (while no list is in force) or the program, never nobody. A tap that has not come
// out anywhere within the patience counts as lost; the next one comes only after that, so only
// the reconnections are in question.
TEST(FilterDrops, EveryTapReachesTheSystemOrTheProgram) {
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(StartWithRemappedKeys(run));
    std::atomic<bool> typing{true};
    std::atomic<int> taps{0};
    auto tapper = std::async(std::launch::async, [&] {
        SimControl control(run);
        TapOutlets outlets(run);
        int lost = 0;
        while (typing) {
            const int before = outlets.Ended();
            if (control.Do("tap F3")) {
                ++taps;
                lost += !WaitFor([&] { return outlets.Ended() > before; });
            }
        }
        std::printf("taps %d, lost %d, through both ways %d\n", taps.load(), lost,
                    outlets.Ended() - (taps - lost));
        return lost;
    });
    for (int drop = 0; drop < 20; ++drop) {
        const int before = taps;
        ASSERT_TRUE(WaitFor([&] { return taps >= before + 3; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(drop * 7 % 40));
        ASSERT_TRUE(run.Control("drop-filter"));
    }
    const int before = taps;
    WaitFor([&] { return taps >= before + 3; });
    typing = false;
    EXPECT_EQ(tapper.get(), 0) << "taps went to nobody";
    EXPECT_TRUE(VirtualHeld(run).empty());
}

// A filter driver that takes each connection and hangs up at once: the program tries again
// further and further apart (up to a second), and says so once. Nine tries, the first at once
// and then 10, 20, 40 ... 640 ms and a second apart, take 2.27 s (over 2.2 s on a clock of
// whole milliseconds), however slowly the machine runs; they come within the patience unless
// it gave up.
TEST(ClosingFilterDriver, IsTriedAgainAtMostAFewTimesASecond) {
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(StartWithRemappedKeys(run));
    fakes::ClosingSocket driver(run.root() + "/vhidflt");  // takes the name over
    ASSERT_TRUE(driver.listening());
    const auto dropped = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.Control("drop-filter"));
    EXPECT_TRUE(WaitFor([&] { return driver.Accepted() >= 9; })) << "it gave up";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - dropped);
    std::printf("nine tries against a driver that hangs up: %lld ms\n",
                static_cast<long long>(took.count()));
    EXPECT_GE(took, 2200ms) << "tried again sooner than the pauses say";
    const std::string errors = run.ProgramErrors();
    std::size_t traced = 0;
    for (auto at = errors.find("filter: no link"); at != std::string::npos;
         at = errors.find("filter: no link", at + 1)) {
        ++traced;
    }
    EXPECT_EQ(traced, 1u) << errors;
    EXPECT_TRUE(run.ProgramRunning());
}

}  // namespace
}  // namespace blackbox
