// The built program against the simulator under overload: a virtual device that stops taking
// reports while keys are typed, the filter driver dropping its clients while keys are typed, and
// a filter driver that hangs up on every connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "fakes/ClosingSocket.h"

namespace blackbox {
namespace {

using namespace std::chrono_literals;

// F3 is re-mapped to X, F5 to B.
constexpr const char* kRecords =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003c\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F3\" group=\"X\">\n"
    "\t<item code=\"7001b\" state=\"1\" delay=\"10\" name=\"X\" />\n"
    "</record>\n"
    "<record code=\"7003e\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F5\" group=\"B\">\n"
    "\t<item code=\"70005\" state=\"1\" delay=\"10\" name=\"B\" />\n"
    "</record>\n";
constexpr const char* kX = "0x1b";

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

// The program up, its two re-mapped keys listed and its key request pending.
void StartWithRemappedKeys(ProgramRun& run) {
    run.WriteProgramFile("record.xml", kRecords);
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] {
        const auto diverted = run.Control("diverted");
        return diverted && diverted->size() == 2 && Monitoring(run);
    })) << run.ProgramErrors();
}

// Taps `key` about 25 times a second for `length`; the number of taps given.
int TapSteadily(const ProgramRun& run, const std::string& key, std::chrono::milliseconds length) {
    const auto start = std::chrono::steady_clock::now();
    int taps = 0;
    for (auto next = start; next < start + length; next += 40ms) {
        std::this_thread::sleep_until(next);
        taps += run.Control("tap " + key).has_value();
    }
    return taps;
}

struct StallCase {
    const char* name;
    bool releasedDuringStall;
    std::set<std::string> heldAfter;
};

class StalledVirtualDevice : public ::testing::TestWithParam<StallCase> {};

// F3 held (X down), the virtual device stops taking reports for 6 s while F5 is typed at 25
// keys a second; F3 comes up during the stall or stays down. Afterwards the device holds what
// the keyboard holds, and goes on holding it.
TEST_P(StalledVirtualDevice, AfterwardsTheDeviceHoldsExactlyTheCurrentState) {
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(StartWithRemappedKeys(run));
    ASSERT_TRUE(run.Control("press F3"));
    ASSERT_TRUE(WaitFor([&] { return VirtualHeld(run) == std::set<std::string>{kX}; }));
    ASSERT_TRUE(run.Control("stall-virtual 6000"));
    auto typing = std::async(std::launch::async, [&] { return TapSteadily(run, "F5", 6s); });
    std::this_thread::sleep_for(500ms);
    if (GetParam().releasedDuringStall) {
        ASSERT_TRUE(run.Control("release F3"));
    }
    EXPECT_GT(typing.get(), 75);  // the stall is over by now
    EXPECT_TRUE(WaitFor([&] { return VirtualHeld(run) == GetParam().heldAfter; }))
        << "the virtual device holds a stale state";
    std::this_thread::sleep_for(2s);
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

// What became of the taps of F3: the system got F3 itself, or the program got it and the
// virtual device shows the X it is re-mapped to. Read incrementally.
class TapOutlets {
public:
    explicit TapOutlets(const ProgramRun& run) : run_(run) {}

    void Update() {
        Read("system", R"re("code":"0x7003c","down":(true|false))re");
        Read("virtual", R"re("kind":"key","usage":"0x1b".*"down":(true|false))re");
    }
    int downs() const { return downs_; }
    int ups() const { return ups_; }

private:
    void Read(const std::string& channel, const char* expression) {
        const std::regex pattern(expression);
        const auto lines = run_.Control("read " + channel + " " + std::to_string(seen_[channel]));
        for (const std::string& line : lines.value_or(std::vector<std::string>{})) {
            seen_[channel] = std::max(seen_[channel], Seq(line));
            std::smatch match;
            if (std::regex_search(line, match, pattern)) {
                (match[1] == "true" ? downs_ : ups_) += 1;
            }
        }
    }

    const ProgramRun& run_;
    std::map<std::string, int64_t> seen_;
    int downs_ = 0;
    int ups_ = 0;
};

// The filter driver drops its clients 20 times while F3 is tapped on: each tap reaches either
// the system (while no list is in force) or the program, never nobody. Each tap waits until
// the last one came through (or a second passed), so only the reconnections are in question.
TEST(FilterDrops, EveryTapReachesTheSystemOrTheProgram) {
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(StartWithRemappedKeys(run));
    std::atomic<bool> typing{true};
    auto tapper = std::async(std::launch::async, [&] {
        TapOutlets outlets(run);
        int taps = 0;
        while (typing) {
            taps += run.Control("tap F3").has_value();
            WaitFor(
                [&] {
                    outlets.Update();
                    return outlets.ups() >= taps;
                },
                1s);
        }
        return taps;
    });
    for (int drop = 0; drop < 20; ++drop) {
        std::this_thread::sleep_for(150ms);
        ASSERT_TRUE(run.Control("drop-filter"));
    }
    std::this_thread::sleep_for(300ms);
    typing = false;
    const int taps = tapper.get();
    int downs = 0;
    int ups = 0;
    WaitFor([&] {
        TapOutlets outlets(run);
        outlets.Update();
        downs = outlets.downs();
        ups = outlets.ups();
        return downs >= taps && ups >= taps;
    });
    std::printf("taps %d, through %d\n", taps, downs);
    EXPECT_GT(taps, 20);
    EXPECT_EQ(downs, taps) << "taps went to nobody";
    EXPECT_EQ(ups, taps);
    EXPECT_TRUE(VirtualHeld(run).empty());
}

// A filter driver that takes each connection and hangs up at once: the program tries again
// further and further apart (up to a second), and says so once.
TEST(ClosingFilterDriver, IsTriedAgainAtMostAFewTimesASecond) {
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(StartWithRemappedKeys(run));
    fakes::ClosingSocket driver(run.root() + "/vhidflt");  // takes the name over
    ASSERT_TRUE(driver.listening());
    ASSERT_TRUE(run.Control("drop-filter"));
    ASSERT_TRUE(WaitFor([&] { return driver.Accepted() > 0; }));
    const std::size_t first = driver.Accepted();
    std::this_thread::sleep_for(4s);
    const std::size_t tries = driver.Accepted() - first;
    std::printf("reconnections in 4 s against a driver that hangs up: %zu\n", tries);
    // Generous: steady at one a second after the first few.
    EXPECT_LE(tries, 20u);
    EXPECT_GE(tries, 2u) << "it gave up";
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
