#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "ProgramRun.h"

namespace {

using blackbox::KeyboardRecord;
using blackbox::ProgramRun;
using blackbox::WaitFor;

namespace fs = std::filesystem;

// F5 re-mapped to B; F6 a toggled macro that taps C over and over until stopped.
constexpr char kWorkRecords[] =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003e\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F5\" group=\"B\">\n"
    "\t<item code=\"70005\" state=\"1\" delay=\"10\" name=\"B\" />\n"
    "</record>\n"
    "<record code=\"7003f\" play=\"4\" type=\"0\" repeat=\"1\" name=\"F6\" group=\"Tap C\">\n"
    "\t<item code=\"70006\" state=\"1\" delay=\"30\" name=\"C\" />\n"
    "\t<item code=\"70006\" state=\"0\" delay=\"30\" name=\"C\" />\n"
    "</record>\n";
// F5 re-mapped to D.
constexpr char kGameRecords[] =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003e\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F5\" group=\"D\">\n"
    "\t<item code=\"70007\" state=\"1\" delay=\"10\" name=\"D\" />\n"
    "</record>\n";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same lighting file with another selected entry.
std::string Selecting(const std::string& file, int index) {
    return std::regex_replace(file, std::regex("sel=\"\\d+\""),
                              "sel=\"" + std::to_string(index) + "\"",
                              std::regex_constants::format_first_only);
}

// The keys the virtual device holds now, by name, from its records.
std::vector<std::string> HeldOnVirtual(const ProgramRun& run) {
    static const std::regex pattern(R"re("name":"([^"]*)","down":(true|false))re");
    std::map<std::string, bool> down;
    for (const std::string& line :
         run.Control("read virtual").value_or(std::vector<std::string>{})) {
        std::smatch match;
        if (std::regex_search(line, match, pattern)) {
            down[match[1]] = match[2] == "true";
        }
    }
    std::vector<std::string> held;
    for (const auto& [name, isDown] : down) {
        if (isDown) {
            held.push_back(name);
        }
    }
    return held;
}

// How often the virtual device reported `name` going down.
int Presses(const ProgramRun& run, const std::string& name) {
    int count = 0;
    for (const std::string& line :
         run.Control("read virtual").value_or(std::vector<std::string>{})) {
        count += line.find("\"name\":\"" + name + "\",\"down\":true") != std::string::npos;
    }
    return count;
}

// Where a record of the simulator stands: its sequence number (one count over all its
// channels) and its time in milliseconds.
struct Stamp {
    int64_t seq = 0;
    int64_t t = 0;
};

// The records of the simulator's `channel` ("virtual", "filter") after `afterSeq` that hold
// every one of `parts`.
std::vector<Stamp> Records(const ProgramRun& run, const std::string& channel,
                           const std::vector<std::string>& parts, int64_t afterSeq = 0) {
    static const std::regex stampPattern(R"re("seq":(\d+),"t":(\d+))re");
    std::vector<Stamp> stamps;
    for (const std::string& line :
         run.Control("read " + channel).value_or(std::vector<std::string>{})) {
        std::smatch match;
        if (!std::regex_search(line, match, stampPattern) || std::stoll(match[1]) <= afterSeq) {
            continue;
        }
        if (std::all_of(parts.begin(), parts.end(), [&line](const std::string& part) {
                return line.find(part) != std::string::npos;
            })) {
            stamps.push_back({std::stoll(match[1]), std::stoll(match[2])});
        }
    }
    return stamps;
}

// A macro library big enough that reading it keeps a switch going for a good while.
std::string LargeLibrary() {
    std::string file = "<?xml version=\"1.0\"?>\n<macro>\n";
    for (int group = 0; group < 3000; ++group) {
        file += "<group name=\"g" + std::to_string(group) + "\">";
        for (int step = 0; step < 100; ++step) {
            file += "<item code=\"4\" state=\"" + std::to_string(step % 2) +
                    "\" delay=\"10\" name=\"A\"/>";
        }
        file += "</group>\n";
    }
    return file + "</macro>\n";
}

std::vector<KeyboardRecord> SetFeaturesAfter(const ProgramRun& run, int64_t seq) {
    std::vector<KeyboardRecord> sets;
    for (const KeyboardRecord& record : run.KeyboardRecords()) {
        if (record.seq > seq && record.request == "set_feature") {
            sets.push_back(record);
        }
    }
    return sets;
}

// Starts the program on the work profile's assignments, with a "Game" profile beside it that
// re-maps F5 to D; returns the Game profile's folder, or nothing when the start failed.
std::optional<fs::path> StartBesideAGameProfile(ProgramRun& run) {
    if (!run.WriteDataFile("record.xml", kWorkRecords) || !run.StartSimulator() ||
        !run.StartProgram()) {
        return std::nullopt;
    }
    // Start-up done: version query, both lighting reports and the delayed one.
    if (!WaitFor([&] { return SetFeaturesAfter(run, 0).size() >= 4; })) {
        return std::nullopt;
    }
    const fs::path game = fs::path(run.DataFolder()) / "profiles" / "Game";
    fs::create_directories(game);
    std::ofstream(game / "record.xml") << kGameRecords;
    return game;
}

TEST(ProfileSwitchTest, HeldKeysAndAPlayingMacroEndAndTheNewProfileTakesOver) {
    ProgramRun run;
    const auto gameFolder = StartBesideAGameProfile(run);
    ASSERT_TRUE(gameFolder) << run.ProgramErrors();
    const fs::path& game = *gameFolder;
    std::ofstream(game / "ledeffect.xml")
        << Selecting(ReadFile(fs::path(run.DataFolder()) / "ledeffect.xml"), 3);
    std::ofstream(game / "sidemodel.xml")
        << Selecting(ReadFile(fs::path(run.DataFolder()) / "sidemodel.xml"), 5);

    ASSERT_TRUE(run.Control("press F5"));
    ASSERT_TRUE(run.Control("tap F6"));
    ASSERT_TRUE(WaitFor([&] { return Presses(run, "C") >= 2; })) << run.ProgramErrors();
    const auto held = HeldOnVirtual(run);
    ASSERT_NE(std::find(held.begin(), held.end(), "B"), held.end());
    const int64_t before = run.KeyboardRecords().back().seq;

    const auto switched = run.RunCommand({"--profile", "Game"});
    ASSERT_EQ(switched.exitCode, 0) << switched.err << run.ProgramErrors();
    ASSERT_TRUE(run.Control("release F5"));

    // The new assignment: F5 gives D. Once its tap is out, the program has worked through the
    // switch and the release before it: nothing held, the macro stopped with C released, B
    // released and not pressed again.
    ASSERT_TRUE(run.Control("tap F5"));
    EXPECT_TRUE(WaitFor([&] { return Presses(run, "D") == 1 && HeldOnVirtual(run).empty(); }))
        << "held: " << HeldOnVirtual(run).size();
    const int cPresses = Presses(run, "C");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // for a macro that plays on
    EXPECT_EQ(Presses(run, "C"), cPresses) << "the macro plays on";
    EXPECT_EQ(Presses(run, "B"), 1);

    // The new profile's lighting, effect first, paced.
    ASSERT_TRUE(WaitFor([&] { return SetFeaturesAfter(run, before).size() >= 2; }));
    const auto sets = SetFeaturesAfter(run, before);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].bytes.substr(0, 11), "07 ff ff 03") << sets[0].bytes;
    EXPECT_TRUE(std::regex_match(sets[1].bytes, std::regex("07 ff ff 20 00 00 [0-9a-f]5 00")))
        << sets[1].bytes;
    EXPECT_GE(sets[1].t - sets[0].t, 99);
}

// A toggled macro started while a switch runs belongs to the old profile, which the switch
// ends: once the new profile is in place nothing plays and nothing is held. The switch is
// made long by the new profile's large macro library; its start shows as the release of the
// re-mapped key held before it.
TEST(ProfileSwitchTest, MacroStartedDuringTheSwitchEndsWithIt) {
    ProgramRun run;
    const auto gameFolder = StartBesideAGameProfile(run);
    ASSERT_TRUE(gameFolder) << run.ProgramErrors();
    const fs::path& game = *gameFolder;
    std::ofstream(game / "macro.xml") << LargeLibrary();

    ASSERT_TRUE(run.Control("press F5"));
    ASSERT_TRUE(WaitFor([&] { return HeldOnVirtual(run) == std::vector<std::string>{"B"}; }));
    blackbox::ProgramRun::CommandRun switched;
    std::thread command([&] { switched = run.RunCommand({"--profile", "Game"}); });
    const bool started = WaitFor([&] { return HeldOnVirtual(run).empty(); });
    const bool tapped = started && run.Control("tap F6");
    command.join();
    ASSERT_TRUE(started && tapped) << run.ProgramErrors();
    ASSERT_EQ(switched.exitCode, 0) << switched.err << run.ProgramErrors();
    ASSERT_TRUE(run.Control("release F5"));

    // The tap fell inside the switch: its press came before the new list.
    const auto taps = Records(run, "filter", {"\"withheld\"", "\"F6\"", "\"down\":true"});
    ASSERT_EQ(taps.size(), 1u);
    ASSERT_FALSE(Records(run, "filter", {"\"code\":\"0x22a000\""}, taps[0].seq).empty())
        << "the switch ended before the tap; a larger library makes it last longer\n"
        << run.ProgramErrors();

    // The new profile's F5 gives D, again and again until the simulator's clock moved on
    // 300 ms: the old macro would have pressed C five times by then.
    const std::vector<std::string> pressedD{"\"name\":\"D\",\"down\":true"};
    ASSERT_TRUE(run.Control("tap F5"));
    ASSERT_TRUE(WaitFor([&] { return !Records(run, "virtual", pressedD).empty(); }));
    const Stamp handedOver = Records(run, "virtual", pressedD).front();
    ASSERT_TRUE(WaitFor([&] {
        const auto later = Records(run, "virtual", pressedD, handedOver.seq);
        if (!later.empty() && later.back().t - handedOver.t >= 300) {
            return true;
        }
        run.Control("tap F5");
        return false;
    }));
    EXPECT_TRUE(Records(run, "virtual", {"\"name\":\"C\",\"down\":true"}, handedOver.seq).empty())
        << "the old profile's macro plays on";
    EXPECT_TRUE(WaitFor([&] { return HeldOnVirtual(run).empty(); }));
}

}  // namespace
