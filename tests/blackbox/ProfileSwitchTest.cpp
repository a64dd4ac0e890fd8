#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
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

std::vector<KeyboardRecord> SetFeaturesAfter(const ProgramRun& run, int64_t seq) {
    std::vector<KeyboardRecord> sets;
    for (const KeyboardRecord& record : run.KeyboardRecords()) {
        if (record.seq > seq && record.request == "set_feature") {
            sets.push_back(record);
        }
    }
    return sets;
}

TEST(ProfileSwitchTest, HeldKeysAndAPlayingMacroEndAndTheNewProfileTakesOver) {
    ProgramRun run;
    ASSERT_TRUE(run.WriteDataFile("record.xml", kWorkRecords));
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    // Start-up done: version query, both lighting reports and the delayed one.
    ASSERT_TRUE(WaitFor([&] { return SetFeaturesAfter(run, 0).size() >= 4; }))
        << run.ProgramErrors();

    const fs::path game = fs::path(run.DataFolder()) / "profiles" / "Game";
    fs::create_directories(game);
    std::ofstream(game / "record.xml") << kGameRecords;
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

}  // namespace
