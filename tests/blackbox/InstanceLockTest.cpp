// One program per user and data folder, whatever another local user plants in the shared
// temporary folder and whatever runtime folder a start is given; the instance's socket answers
// while connections that say nothing wait on it; a start racing a command line always ends with
// a running program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "platform/linux/UnixSocket.h"

namespace blackbox {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 61234;       // runs the program
constexpr uid_t kOtherUser = 61235;  // another local user

bool Running(const ProgramRun& run) {
    return WaitFor(
        [&run] { return run.ProgramErrors().find("vhidkey: running") != std::string::npos; });
}

void AddProfile(const ProgramRun& run, const std::string& name) {
    const fs::path folder = fs::path(run.DataFolder()) / "profiles" / name;
    fs::create_directories(folder);
    std::ofstream(folder / "record.xml") << "<?xml version=\"1.0\"?>\n<record/>\n";
}

// A temporary folder all users share, as /tmp is (mode 1777), named to the program by TMPDIR;
// XDG_RUNTIME_DIR is not set, so the program falls back to the temporary folder.
std::string ShareTemporaryFolder(ProgramRun& run) {
    const std::string folder = run.folder() + "/tmp";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(01777));
    run.SetProgramEnvironment("TMPDIR", folder);
    run.SetProgramEnvironment("XDG_RUNTIME_DIR", std::nullopt);
    return folder;
}

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// A second start and both command lines, while the program runs, must neither run beside it
// nor change its files; each ends by itself with a message.
void ExpectNoSecondProgram(ProgramRun& run) {
    const std::string profiles = run.ReadDataFile("profiles.xml");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--profile", "Game"}, {"--list-profiles"}}) {
        const auto second = run.RunCommand(arguments);
        EXPECT_EQ(second.exitCode, 1) << (arguments.empty() ? "start" : arguments[0]);
        EXPECT_NE(second.err.find("vhidkey: "), std::string::npos) << second.err;
    }
    EXPECT_EQ(run.ReadDataFile("profiles.xml"), profiles);
    EXPECT_TRUE(run.ProgramRunning());
}

TEST(InstanceLockTest, WhatAnotherUserPlantsInTheTemporaryFolderLetsNoSecondProgramRun) {
    // Another user's folder where the user's own belongs, and a link to one of the user's
    // folders that the other user could point elsewhere at any time.
    for (const bool asLink : {false, true}) {
        ProgramRun run;
        if (!run.RunAs(kUser)) {
            GTEST_SKIP() << "this process cannot run programs as another user";
        }
        const std::string shared = ShareTemporaryFolder(run);
        const std::string planted = shared + "/vhidkey-" + std::to_string(kUser);
        if (asLink) {
            ASSERT_EQ(::symlink((run.folder() + "/home").c_str(), planted.c_str()), 0);
            ASSERT_EQ(::lchown(planted.c_str(), kOtherUser, kOtherUser), 0);
        } else {
            fs::create_directory(planted);
            fs::permissions(planted, fs::perms::all);
            ASSERT_EQ(::chown(planted.c_str(), kOtherUser, kOtherUser), 0);
        }
        ASSERT_TRUE(run.StartSimulator());
        ASSERT_TRUE(run.StartProgram());
        ASSERT_TRUE(Running(run)) << run.ProgramErrors();
        AddProfile(run, "Game");
        ExpectNoSecondProgram(run);
        EXPECT_EQ(StatusOf(planted).st_uid, kOtherUser);
    }
}

TEST(InstanceLockTest, WithoutARuntimeFolderTheUsersOwnTemporaryFolderKeepsOneProgram) {
    ProgramRun run;
    if (!run.RunAs(kUser)) {
        GTEST_SKIP() << "this process cannot run programs as another user";
    }
    const std::string own = ShareTemporaryFolder(run) + "/vhidkey-" + std::to_string(kUser);
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(Running(run)) << run.ProgramErrors();
    EXPECT_EQ(StatusOf(own).st_uid, kUser);
    EXPECT_EQ(StatusOf(own).st_mode & 07777, 0700u);

    const auto list = run.RunCommand({"--list-profiles"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "* Profile 1\n");
    EXPECT_EQ(run.RunCommand({}).exitCode, 0);
    EXPECT_TRUE(WaitFor([&] {
        return run.ProgramErrors().find("another start asked for the window") != std::string::npos;
    })) << run.ProgramErrors();
    EXPECT_TRUE(run.ProgramRunning());
}

TEST(InstanceLockTest, AnotherRuntimeFolderOnTheSameDataFolderStartsNoSecondProgram) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(Running(run)) << run.ProgramErrors();
    AddProfile(run, "Game");
    const std::string other = run.folder() + "/run-other";
    fs::create_directory(other);
    fs::permissions(other, fs::perms::owner_all);
    run.SetProgramEnvironment("XDG_RUNTIME_DIR", other);
    ExpectNoSecondProgram(run);
}

// The instance's socket, found in the run's runtime folder.
std::string InstanceSocket(const ProgramRun& run) {
    for (const auto& entry : fs::directory_iterator(run.folder() + "/run")) {
        if (entry.path().extension() == ".sock") {
            return entry.path().string();
        }
    }
    return {};
}

TEST(InstanceLockTest, ConnectionsThatSayNothingHoldUpNeitherTheWindowNorACommand) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(Running(run)) << run.ProgramErrors();
    std::vector<platform::UniqueFd> silent;
    for (int i = 0; i < 30; ++i) {
        silent.push_back(platform::ConnectUnixSocket(InstanceSocket(run)));
        ASSERT_TRUE(silent.back().valid()) << i;
    }
    const auto list = run.RunCommand({"--list-profiles"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "* Profile 1\n");
    EXPECT_TRUE(run.ProgramRunning());
}

TEST(InstanceLockTest, AStartRacingAProfileCommandEndsWithTheProgramRunning) {
    ProgramRun run;
    ASSERT_TRUE(run.StartSimulator());
    // The first list makes the profiles, so that each command below switches.
    ASSERT_EQ(run.RunCommand({"--list-profiles"}).exitCode, 0);
    AddProfile(run, "Game");
    for (int round = 0; round < 20; ++round) {
        const std::string profile = round % 2 == 0 ? "Game" : "Profile 1";
        auto command = std::async(std::launch::async, [&run, &profile] {
            return run.RunCommand({"--profile", profile});
        });
        ASSERT_TRUE(run.StartProgram());
        const bool running = Running(run);
        EXPECT_TRUE(running) << "round " << round << ": " << run.ProgramErrors();
        EXPECT_TRUE(run.ProgramRunning()) << "round " << round;
        command.wait();
        run.StopProgram();
        if (!running) {
            break;
        }
    }
}

}  // namespace
}  // namespace blackbox
