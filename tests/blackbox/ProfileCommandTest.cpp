#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramRun.h"
#include "fakes/SmallDisk.h"

namespace {

using blackbox::ProgramRun;
using blackbox::WaitFor;

namespace fs = std::filesystem;

// F5 re-mapped to B.
constexpr char kRecordF5ToB[] =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003e\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F5\" group=\"B\">\n"
    "\t<item code=\"70005\" state=\"1\" delay=\"10\" name=\"B\" />\n"
    "</record>\n";

// F6 re-mapped to D.
constexpr char kRecordF6ToD[] =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003f\" play=\"1\" type=\"1\" repeat=\"1\" name=\"F6\" group=\"D\">\n"
    "\t<item code=\"70007\" state=\"1\" delay=\"10\" name=\"D\" />\n"
    "</record>\n";

void WriteProfile(const ProgramRun& run, const std::string& name, const std::string& record) {
    const fs::path folder = fs::path(run.DataFolder()) / "profiles" / name;
    fs::create_directories(folder);
    std::ofstream(folder / "record.xml") << record;
}

bool Running(const ProgramRun& run) {
    return run.ProgramErrors().find("vhidkey: running") != std::string::npos;
}

// The diverted keys the filter driver holds for the program.
std::string Diverted(const ProgramRun& run) {
    std::string keys;
    for (const std::string& line : run.Control("diverted").value_or(std::vector<std::string>{})) {
        keys += line + "\n";
    }
    return keys;
}

TEST(ProfileCommandTest, HelpVersionAndBadArgumentsNeedNoDevices) {
    ProgramRun run;  // no simulator: nothing to open
    const auto help = run.RunCommand({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--list-profiles"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    const auto version = run.RunCommand({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("vhidkey ", 0), 0u) << version.out;
    EXPECT_EQ(version.err, "");
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--bogus"},
                                                {"--profile"},
                                                {"--profile", "a/b"},
                                                {"-hid", "--list-profiles"}}) {
        const auto refused = run.RunCommand(bad);
        EXPECT_EQ(refused.exitCode, 2) << bad.front();
        EXPECT_NE(refused.err.find("vhidkey: "), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
    }
    // None of them started the program's data or its drivers.
    EXPECT_FALSE(fs::exists(fs::path(run.DataFolder()) / "profiles"));
}

TEST(ProfileCommandTest, WithoutAnInstanceTheNextStartUsesTheProfile) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    const auto first = run.RunCommand({"--list-profiles"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "* Profile 1\n");

    WriteProfile(run, "Game", kRecordF5ToB);
    const auto missing = run.RunCommand({"--profile", "Nope"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("\"Nope\""), std::string::npos) << missing.err;
    // A name that is no UTF-8 is refused, not read as the name it resembles.
    for (const std::vector<std::string>& garbled :
         {std::vector<std::string>{"--profile", "Game\xff"}, {"--profile=Game\xff"}}) {
        const auto refused = run.RunCommand(garbled);
        EXPECT_EQ(refused.exitCode, 2) << refused.out;
        EXPECT_NE(refused.err.find("UTF-8"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(run.RunCommand({"--list-profiles"}).out, "  Game\n* Profile 1\n");
    const auto chosen = run.RunCommand({"--profile", "Game"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("next start"), std::string::npos) << chosen.out;
    EXPECT_EQ(run.RunCommand({"--list-profiles"}).out, "* Game\n  Profile 1\n");

    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return Running(run); })) << run.ProgramErrors();
    // The start loaded Game's files: F5 is diverted.
    EXPECT_TRUE(WaitFor([&] { return Diverted(run).find("0x7003e") != std::string::npos; }))
        << Diverted(run);
}

TEST(ProfileCommandTest, ARunningInstanceSwitchesAndLists) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return Running(run); })) << run.ProgramErrors();
    WriteProfile(run, "Game", kRecordF5ToB);

    EXPECT_EQ(run.RunCommand({"--list-profiles"}).out, "  Game\n* Profile 1\n");
    const auto missing = run.RunCommand({"--profile", "Nope"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("\"Nope\""), std::string::npos) << missing.err;

    const auto switched = run.RunCommand({"--profile", "Game"});
    EXPECT_EQ(switched.exitCode, 0) << switched.err;
    EXPECT_EQ(switched.out, "Switched to profile \"Game\".\n");
    EXPECT_NE(Diverted(run).find("0x7003e"), std::string::npos) << Diverted(run);
    EXPECT_EQ(run.RunCommand({"--list-profiles"}).out, "* Game\n  Profile 1\n");

    const auto back = run.RunCommand({"--profile=Profile 1"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(Diverted(run).find("0x7003e"), std::string::npos) << Diverted(run);
    // A plain later start still only shows the window and ends with 0.
    EXPECT_EQ(run.RunCommand({}).exitCode, 0);
    EXPECT_TRUE(run.ProgramRunning());
}

// The disk fills up while a switch puts the new profile's files on top: the switch is undone
// and said to have failed, the program goes on with the profile it had, and no profile loses
// its assignments then or when the switch is done later.
TEST(ProfileCommandTest, ASwitchOnAFullDiskIsUndoneAndLosesNoProfile) {
    ProgramRun run;
    fs::create_directories(run.configHome());
    fakes::SmallDisk disk(run.configHome(), 256 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    ASSERT_TRUE(run.WriteDataFile("record.xml", kRecordF5ToB));
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return Running(run); })) << run.ProgramErrors();
    // More than the disk will have left.
    WriteProfile(run, "Game", kRecordF6ToD + ("<!--" + std::string(64 * 1024, ' ') + "-->\n"));
    const fs::path gameRecords = fs::path(run.DataFolder()) / "profiles" / "Game" / "record.xml";
    const auto isGames = [&gameRecords] {
        std::ifstream in(gameRecords);
        const std::string records(std::istreambuf_iterator<char>(in), {});
        return records.find("\"7003f\"") != std::string::npos &&
               records.find("\"7003e\"") == std::string::npos;
    };
    // Room for the files in use to be kept in their profile's folder and for the record, so
    // that the switch fails only as the new files go on top.
    std::size_t room = 8 * 1024;
    for (const fs::directory_entry& entry : fs::directory_iterator(run.DataFolder())) {
        room += entry.is_regular_file() ? (entry.file_size() / 4096 + 1) * 4096 : 0;
    }
    ASSERT_LT(room, 48 * 1024u);
    ASSERT_TRUE(disk.Fill(room));

    const auto failed = run.RunCommand({"--profile", "Game"});
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_NE(failed.err.find("The profile files could not be written."), std::string::npos)
        << failed.err << run.ProgramErrors();
    EXPECT_EQ(run.RunCommand({"--list-profiles"}).out, "  Game\n* Profile 1\n");
    EXPECT_NE(Diverted(run).find("0x7003e"), std::string::npos) << Diverted(run);
    EXPECT_TRUE(isGames());

    disk.Free();
    for (const char* profile : {"Profile 1", "Game", "Profile 1", "Game"}) {
        const auto switched = run.RunCommand({"--profile", profile});
        EXPECT_EQ(switched.exitCode, 0) << profile << ": " << switched.err;
        EXPECT_TRUE(isGames()) << "after the switch to " << profile;
    }
    EXPECT_EQ(run.RunCommand({"--list-profiles"}).out, "* Game\n  Profile 1\n");
    EXPECT_NE(Diverted(run).find("0x7003f"), std::string::npos) << Diverted(run);
    EXPECT_EQ(Diverted(run).find("0x7003e"), std::string::npos) << Diverted(run);
}

}  // namespace
