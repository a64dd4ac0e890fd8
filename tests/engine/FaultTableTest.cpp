// The engine under faults, against the simulator running as its own process: the engine is
// wired the way the main window wires it (observer, Open, StartMonitor, UpdateFilterKeys), each
// row injects one fault, and afterwards the virtual device must hold nothing and the system
// must have seen exactly what it should.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/FilterChannel.h"
#include "engine/KeyActionEngine.h"
#include "engine/VHidev.h"
#include "hid/HidDiscovery.h"
#include "sim/ControlClient.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kWhileHeldKey = 0x7003A;  // F1: play 3, A down / A up
constexpr uint32_t kToggleKey = 0x7003B;     // F2: play 4, B down / B up
constexpr uint32_t kRemapKey = 0x7003C;      // F3: play 1, X
constexpr uint32_t kEmptyKey = 0x7003D;      // F4: play 3 without steps
constexpr uint32_t kA = 0x70004;
constexpr uint32_t kB = 0x70005;
constexpr uint32_t kX = 0x7001B;

// Generous: these bound waits for things that should happen at once, never a speed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string Field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const auto at = line.find(key);
    if (at == std::string::npos) {
        return {};
    }
    auto begin = at + key.size();
    const bool quoted = line[begin] == '"';
    begin += quoted ? 1 : 0;
    const auto end = line.find_first_of(quoted ? "\"" : ",}", begin);
    return line.substr(begin, end - begin);
}

// The keys a stream of records leaves held: "key 0x4", "consumer 0xe9", "system A", ...
std::set<std::string> HeldAtEnd(const std::vector<std::string>& lines, const char* what) {
    std::set<std::string> held;
    for (const std::string& line : lines) {
        const std::string kind = Field(line, "kind");
        const std::string name = kind.empty() ? std::string("system ") + Field(line, "key")
                                              : kind + " " + Field(line, what);
        if (Field(line, "down") == "true") {
            held.insert(name);
        } else if (Field(line, "down") == "false") {
            held.erase(name);
        }
    }
    return held;
}

std::size_t CountDown(const std::vector<std::string>& lines, const std::string& usage) {
    std::size_t count = 0;
    for (const std::string& line : lines) {
        count += Field(line, "usage") == usage && Field(line, "down") == "true";
    }
    return count;
}

// The virtual device took a press of `usage` after the stall it logged was over, on the
// simulator's own clock (whole milliseconds, hence the one more).
bool PressedAfterTheStall(const std::vector<std::string>& lines, const std::string& usage) {
    std::optional<int64_t> over;
    for (const std::string& line : lines) {
        if (Field(line, "kind") == "stall") {
            over = std::stoll(Field(line, "t")) + std::stoll(Field(line, "ms")) + 1;
        } else if (over && Field(line, "usage") == usage && Field(line, "down") == "true" &&
                   std::stoll(Field(line, "t")) >= *over) {
            return true;
        }
    }
    return false;
}

KeyRecord Record(uint32_t code, int32_t play, std::vector<MacroStep> steps) {
    KeyRecord record;
    record.code = code;
    record.play = play;
    record.steps = std::move(steps);
    return record;
}

// vhidsim in a folder of its own, as a process.
class SimulatorProcess {
public:
    SimulatorProcess() {
        char pattern[] = "/tmp/vhk-faults.XXXXXX";
        folder_ = mkdtemp(pattern) ? pattern : "";
        std::ofstream(folder_ + "/config.xml")
            << "<?xml version=\"1.0\"?>\n<local language=\"en\" />\n"
               "<usb vid=\"1a2c\" pid=\"0e24\" interface=\"1\" subdevice=\"2\" />\n";
        const std::string root = Root();
        std::vector<std::string> arguments = {VHIDSIM_PATH, "--root", root, "--config",
                                              folder_ + "/config.xml"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        setenv("VHID_ROOT", root.c_str(), 1);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        struct stat status;
        ready_ = pid_ > 0 &&
                 WaitFor([&] { return stat((root + "/vhidflt").c_str(), &status) == 0; }) &&
                 control_.Connect(root + "/control");
    }
    ~SimulatorProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGCONT);
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }
    std::string Root() const { return folder_ + "/root"; }
    bool Do(const std::string& command) {
        const auto answer = Execute(command);
        return answer && sim::Succeeded(*answer);
    }
    std::vector<std::string> Lines(const std::string& command) {
        auto answer = Execute(command).value_or(std::vector<std::string>{});
        if (!answer.empty()) {
            answer.pop_back();
        }
        return answer;
    }
    bool Key(uint32_t code, bool down) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", code);
        return Do(std::string(down ? "press " : "release ") + hex);
    }

private:
    // One command at a time on the one connection: rows tap from a second thread.
    std::optional<std::vector<std::string>> Execute(const std::string& command) {
        std::lock_guard lock(controlMutex_);
        return control_.Execute(command);
    }

    std::string folder_;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::mutex controlMutex_;
    sim::ControlClient control_;
};

// A consuming observer: the key function dialog takes every event while it exists.
struct Dialog {
    int32_t Take(uint16_t, uint16_t, bool) { return 1; }
};

// The main window's engine wiring, torn down in the main window's order: the engine (with its
// player thread) before the channel.
class FaultTableTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(sim_.ready());
        std::unique_ptr<platform::IHidHandle> handle;
        ASSERT_TRUE(FindVirtualHidDevice(handle));
        output_.SetHandle(std::move(handle));
        table_.AddOrReplace(Record(kWhileHeldKey, 3, {{kA, 1, 10, L""}, {kA, 0, 10, L""}}));
        table_.AddOrReplace(Record(kToggleKey, 4, {{kB, 1, 10, L""}, {kB, 0, 10, L""}}));
        table_.AddOrReplace(Record(kRemapKey, 1, {{kX, 0, 0, L""}}));
        table_.AddOrReplace(Record(kEmptyKey, 3, {}));
        engine_ = std::make_unique<KeyActionEngine>(table_, output_, *channel_);
        channel_->AddObserver(engine_.get(), &KeyActionEngine::OnFilterKeyEvent);
        channel_->Device().Open();
        ASSERT_TRUE(channel_->StartMonitor());
        engine_->UpdateFilterKeys();
        ASSERT_TRUE(WaitFor([&] { return sim_.Lines("diverted").size() == 4; }));
        ASSERT_TRUE(Monitoring());
    }
    void TearDown() override {
        output_.ReleaseAll();
        engine_.reset();
        channel_.reset();
    }

    // A key reaches the engine only once a key request is pending at the driver.
    bool Monitoring() {
        return WaitFor([&] {
            for (const std::string& line : sim_.Lines("read filter")) {
                if (Field(line, "code") == "0x226044") {
                    return true;
                }
            }
            return false;
        });
    }
    bool VirtualShows(const std::string& usage, std::size_t downs) {
        return WaitFor([&] { return CountDown(sim_.Lines("read virtual"), usage) >= downs; });
    }
    bool Reconnected() {
        return WaitFor([&] { return sim_.Lines("diverted").size() == 4; }) && Monitoring();
    }

    SimulatorProcess sim_;
    VHidev output_;
    KeyRecordTable table_;
    std::unique_ptr<FilterChannel> channel_ = std::make_unique<FilterChannel>();
    std::unique_ptr<KeyActionEngine> engine_;
};

struct FaultRow {
    const char* name;
    std::function<void(FaultTableTest&)> run;
    // What the system (the keys that passed the filter) is left holding and was shown.
    std::set<std::string> systemSaw;
};

void PrintTo(const FaultRow& row, std::ostream* out) {
    *out << row.name;
}

class FaultRows : public FaultTableTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(FaultRows, NothingStaysHeldAndTheSystemSeesWhatItShould) {
    ASSERT_NO_FATAL_FAILURE(GetParam().run(*this));
    // Whatever is still held is released within a moment; nothing may stay.
    EXPECT_TRUE(WaitFor([&] { return HeldAtEnd(sim_.Lines("read virtual"), "usage").empty(); }))
        << "virtual device still holds something";
    std::set<std::string> systemKeys;
    for (const std::string& line : sim_.Lines("read system")) {
        systemKeys.insert(Field(line, "key"));
    }
    EXPECT_EQ(systemKeys, GetParam().systemSaw);
    EXPECT_TRUE(HeldAtEnd(sim_.Lines("read system"), "key").empty());
}

void DropMidMacro(FaultTableTest& t, uint32_t key, const std::string& usage) {
    ASSERT_TRUE(t.sim_.Key(key, true));
    ASSERT_TRUE(t.sim_.Key(key, false));
    ASSERT_TRUE(t.VirtualShows(usage, 2));
    ASSERT_TRUE(t.sim_.Do("drop-filter"));
    ASSERT_TRUE(WaitFor([&] { return !t.engine_->PlayerRunning(); }));
    ASSERT_TRUE(t.Reconnected());  // by itself, with the list again
}

void TapWhileReopening(FaultTableTest& t, int reopens, const std::function<void()>& arrival) {
    const int taps = reopens / 10;
    auto tapper = std::async(std::launch::async, [&] {
        for (int i = 0; i < taps; ++i) {
            if (!t.sim_.Key(kRemapKey, true) || !t.sim_.Key(kRemapKey, false)) {
                return false;
            }
        }
        return true;
    });
    for (int i = 0; i < reopens; ++i) {
        arrival();
        t.channel_->Device().Open();  // what the main window does on every HID arrival
    }
    ASSERT_TRUE(tapper.get());
    // One more tap once the reopening is over: the engine takes keys in order, so once its X
    // is out, whatever the taps before gave is out too.
    ASSERT_TRUE(t.sim_.Key(kRemapKey, true) && t.sim_.Key(kRemapKey, false));
    ASSERT_TRUE(t.VirtualShows("0x1b", taps + 1));
    EXPECT_EQ(CountDown(t.sim_.Lines("read virtual"), "0x1b"), static_cast<std::size_t>(taps + 1))
        << "the key acted more or less than once per tap";
    EXPECT_EQ(t.sim_.Lines("diverted").size(), 4u);
}

void HoldRemapThen(FaultTableTest& t, const std::function<void()>& whileHeld, bool releaseSeen) {
    ASSERT_TRUE(t.sim_.Key(kRemapKey, true));
    ASSERT_TRUE(t.VirtualShows("0x1b", 1));
    whileHeld();
    ASSERT_TRUE(t.sim_.Key(kRemapKey, false));
    if (releaseSeen) {
        ASSERT_TRUE(t.Monitoring());
    }
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultRows,
    ::testing::Values(
        FaultRow{"FilterDroppedMidWhileHeldMacro",
                 [](FaultTableTest& t) {
                     ASSERT_TRUE(t.sim_.Key(kWhileHeldKey, true));
                     ASSERT_TRUE(t.VirtualShows("0x4", 2));
                     ASSERT_TRUE(t.sim_.Do("drop-filter"));
                     ASSERT_TRUE(WaitFor([&] { return !t.engine_->PlayerRunning(); }));
                     ASSERT_TRUE(t.Reconnected());
                     ASSERT_TRUE(t.sim_.Key(kWhileHeldKey, false));
                 },
                 {}},
        FaultRow{"FilterDroppedMidToggleMacro",
                 [](FaultTableTest& t) { DropMidMacro(t, kToggleKey, "0x5"); },
                 {}},
        FaultRow{"FilterDroppedMidRemappedPress",
                 [](FaultTableTest& t) {
                     HoldRemapThen(
                         t,
                         [&] {
                             ASSERT_TRUE(t.sim_.Do("drop-filter"));
                             ASSERT_TRUE(t.Reconnected());
                         },
                         true);
                 },
                 {}},
        FaultRow{"SixHundredReopensWhileTapping",
                 [](FaultTableTest& t) { TapWhileReopening(t, 600, [] {}); },
                 {}},
        FaultRow{"TwentyUnrelatedArrivals",
                 [](FaultTableTest& t) {
                     TapWhileReopening(t, 20, [&] { ASSERT_TRUE(t.sim_.Do("plug-other")); });
                 },
                 {}},
        FaultRow{"RecordClearedWhileHeld",
                 [](FaultTableTest& t) {
                     HoldRemapThen(
                         t,
                         [&] {
                             t.table_.RemoveByCode(kRemapKey);
                             t.engine_->UpdateFilterKeys();
                         },
                         true);
                 },
                 {}},
        FaultRow{"FactoryResetOrderWhileHeld",
                 [](FaultTableTest& t) {
                     HoldRemapThen(
                         t,
                         [&] {
                             t.table_.ClearAll();
                             t.engine_->StopPlayer();
                             t.engine_->UpdateFilterKeys();
                         },
                         true);
                 },
                 {}},
        FaultRow{"DialogConsumesTheRelease",
                 [](FaultTableTest& t) {
                     Dialog dialog;
                     HoldRemapThen(
                         t,
                         [&] {
                             t.channel_->AddObserver(&dialog, &Dialog::Take);
                             t.engine_->ReleaseHeldKeys();  // the main window, as it opens
                         },
                         true);
                     t.channel_->RemoveObserver(&dialog, &Dialog::Take);
                 },
                 {}},
        FaultRow{"VirtualDeviceStalledMidMacro",
                 [](FaultTableTest& t) {
                     ASSERT_TRUE(t.sim_.Key(kWhileHeldKey, true));
                     ASSERT_TRUE(t.VirtualShows("0x4", 2));
                     ASSERT_TRUE(t.sim_.Do("stall-virtual 1500"));
                     // The macro plays on through the stall and after it.
                     ASSERT_TRUE(WaitFor([&] {
                         return PressedAfterTheStall(t.sim_.Lines("read virtual"), "0x4");
                     }));
                     ASSERT_TRUE(t.sim_.Key(kWhileHeldKey, false));
                     ASSERT_TRUE(WaitFor([&] { return !t.engine_->PlayerRunning(); }));
                     ASSERT_TRUE(t.sim_.Key(kRemapKey, true));  // output works again
                     ASSERT_TRUE(t.VirtualShows("0x1b", 1));
                     ASSERT_TRUE(t.sim_.Key(kRemapKey, false));
                 },
                 {}},
        FaultRow{"EngineDestroyedThenAKey",
                 [](FaultTableTest& t) {
                     t.engine_.reset();  // the main window's order: threads before the channel
                     ASSERT_TRUE(t.sim_.Key(kToggleKey, true));
                     ASSERT_TRUE(t.sim_.Key(kToggleKey, false));
                     ASSERT_TRUE(t.Monitoring());
                 },
                 {}},
        FaultRow{"EmptyEndlessMacro",
                 [](FaultTableTest& t) {
                     ASSERT_TRUE(t.sim_.Key(kEmptyKey, true));
                     ASSERT_TRUE(WaitFor([&] { return t.engine_->PlayerRunning(); }));
                     const double before = CpuSeconds();
                     std::this_thread::sleep_for(2s);
                     EXPECT_LT(CpuSeconds() - before, 0.1);  // well under 5 % of a core
                     ASSERT_TRUE(t.sim_.Key(kEmptyKey, false));
                     ASSERT_TRUE(WaitFor([&] { return !t.engine_->PlayerRunning(); }));
                 },
                 {}},
        // Found by fuzzing the filter socket: A went down to the system before it was
        // diverted; a repeat and the release must go to the system as well.
        FaultRow{"WithheldReleaseOfAKeyTheSystemHolds",
                 [](FaultTableTest& t) {
                     t.table_.AddOrReplace(Record(kA, 1, {{kX, 0, 0, L""}}));
                     ASSERT_TRUE(t.sim_.Key(kA, true));
                     t.engine_->UpdateFilterKeys();
                     ASSERT_TRUE(WaitFor([&] { return t.sim_.Lines("diverted").size() == 5; }));
                     ASSERT_TRUE(t.sim_.Key(kA, true));
                     ASSERT_TRUE(t.sim_.Key(kA, false));
                     ASSERT_TRUE(t.Monitoring());
                 },
                 {"A"}},
        FaultRow{"HungDriverThenStopMonitor",
                 [](FaultTableTest& t) {
                     ASSERT_EQ(kill(t.sim_.pid(), SIGSTOP), 0);
                     auto stop = std::async(std::launch::async, [&] { t.channel_->StopMonitor(); });
                     EXPECT_EQ(stop.wait_for(10s), std::future_status::ready);
                     stop.wait();
                     ASSERT_EQ(kill(t.sim_.pid(), SIGCONT), 0);
                 },
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
