/*
 * Tests the start-up logic: the command-line switch that starts the program hidden, and the
 * single-instance lock with its socket, its choice of runtime folder and its refusals. Each
 * SingleInstanceTest gets a fresh mkdtemp folder under /tmp, which TearDown deletes, so one test's
 * locks and sockets never meet another's. ReadRequest plays the first instance's side: it accepts
 * one peer and reads until a full line arrives or a 10 s poll comes back empty.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/PendingRequest.h"
#include "app/SingleInstance.h"
#include "fakes/ScopedEnv.h"
#include "platform/linux/UnixSocket.h"

namespace {

// Only an exact, lone "-hid" counts; a leading or trailing blank, other letter case, or any extra
// argument before or after it means a normal start.
TEST(CommandLineTest, OnlyTheExactSwitchStartsHidden) {
    struct Row {
        std::vector<const char*> argv;
        bool hidden;
    };
    const Row rows[] = {
        {{"vhidkey", "-hid"}, true},       {{"vhidkey"}, false},
        {{"vhidkey", " -hid"}, false},     {{"vhidkey", "-hid "}, false},
        {{"vhidkey", "-HID"}, false},      {{"vhidkey", "-hid", "x"}, false},
        {{"vhidkey", "x", "-hid"}, false}, {{"vhidkey", "-Hid"}, false},
    };
    for (const Row& row : rows) {
        const std::wstring line =
            JoinCommandLine(static_cast<int>(row.argv.size()), row.argv.data());
        EXPECT_EQ(StartsHidden(line), row.hidden) << std::string(line.begin(), line.end());
    }
}

TEST(CommandLineTest, JoinsArgumentsWithSingleBlanks) {
    const char* argv[] = {"vhidkey", "-hid", "x"};
    // argv[0] is left out, so the three entries join to "-hid x" rather than "vhidkey -hid x".
    EXPECT_EQ(JoinCommandLine(3, argv), L"-hid x");
}

constexpr auto kInstance = SingleInstance::Mode::kInstance;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so afterwards pattern holds the new folder's
        // name.
        char pattern[] = "/tmp/vhk-instance.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // The tests leave sockets, lock files, links and subfolders behind, so the whole tree is
    // removed through the shell.
    void TearDown() override { std::system(("rm -rf " + folder_).c_str()); }
    std::string folder_;
};

TEST_F(SingleInstanceTest, NamesAreMadeSafeAsFileNames) {
    EXPECT_EQ(SingleInstance::FileStem(L"vhidkey-7f3c"), "vhidkey-7f3c");
    // Each '/' and each blank becomes '_' while the dots stay; an empty name or ".." falls back to
    // "vhidkey", and a 200-character name is cut to 64.
    EXPECT_EQ(SingleInstance::FileStem(L"../../etc/x y"), ".._.._etc_x_y");
    EXPECT_EQ(SingleInstance::FileStem(L""), "vhidkey");
    EXPECT_EQ(SingleInstance::FileStem(L".."), "vhidkey");
    EXPECT_EQ(SingleInstance::FileStem(std::wstring(200, L'a')).size(), 64u);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheUsersOwnFolderInTheTemporaryOneIsUsed) {
    // With XDG_RUNTIME_DIR unset, the folder is $TMPDIR/vhidkey-<uid>, which is expected to be
    // created as a real directory with mode 0700.
    const fakes::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const fakes::ScopedEnv temporary("TMPDIR", folder_);
    const std::string own = folder_ + "/vhidkey-" + std::to_string(::getuid());
    EXPECT_EQ(SingleInstance::RuntimeFolder(), own);
    struct stat info {};
    ASSERT_EQ(::lstat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    {
        const fakes::ScopedEnv set("XDG_RUNTIME_DIR", folder_);
        EXPECT_EQ(SingleInstance::RuntimeFolder(), folder_);
    }
    // A relative TMPDIR is not used; /tmp takes its place.
    const fakes::ScopedEnv relative("TMPDIR", "tmp");
    EXPECT_EQ(SingleInstance::RuntimeFolder(), "/tmp/vhidkey-" + std::to_string(::getuid()));
}

// The line a connection accepted by `first` sent, read as it comes.
std::optional<std::string> ReadRequest(SingleInstance& first) {
    // If no peer is waiting, the fd is invalid and there is no line.
    platform::UniqueFd peer = first.AcceptPeer();
    if (!peer.valid()) {
        return std::nullopt;
    }
    PendingRequest pending(std::move(peer));
    PendingRequest::State state = PendingRequest::State::kIncomplete;
    // It reads only after poll reports data within 10 s, so a peer that sends nothing ends the
    // loop instead of blocking the test.
    while (state == PendingRequest::State::kIncomplete &&
           platform::PollFor(pending.Fd(), POLLIN, platform::Deadline::After(10000))) {
        state = pending.ReadAvailable();
    }
    return state == PendingRequest::State::kComplete ? std::optional(pending.Take().line)
                                                     : std::nullopt;
}

TEST_F(SingleInstanceTest, ALaterStartFindsTheFirstAndAsksItToShow) {
    SingleInstance first;
    ASSERT_EQ(first.Acquire(L"test", folder_, kInstance), SingleInstance::Role::kFirst);
    struct stat info {};
    ASSERT_EQ(::stat(first.SocketPath().c_str(), &info), 0);
    // The socket is expected to be readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    SingleInstance later;
    ASSERT_EQ(later.Acquire(L"test", folder_, kInstance), SingleInstance::Role::kLater);
    // AskFirstToShow sends the "show" line that ReadRequest then reads on the first instance's
    // side.
    ASSERT_TRUE(later.AskFirstToShow());
    EXPECT_EQ(ReadRequest(first), std::optional<std::string>("show"));
    EXPECT_FALSE(first.AcceptPeer().valid());  // nothing more waiting

    // Another name is another program.
    SingleInstance other;
    // The name picks the lock, so "other" is not affected by the lock held for "test".
    EXPECT_EQ(other.Acquire(L"other", folder_, kInstance), SingleInstance::Role::kFirst);
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainOnceTheFirstEnds) {
    {
        SingleInstance first;
        ASSERT_EQ(first.Acquire(L"test", folder_, kInstance), SingleInstance::Role::kFirst);
    }
    SingleInstance next;
    EXPECT_EQ(next.Acquire(L"test", folder_, kInstance), SingleInstance::Role::kFirst);
    // A socket left behind by an instance that ended is replaced.
    SingleInstance later;
    ASSERT_EQ(later.Acquire(L"test", folder_, kInstance), SingleInstance::Role::kLater);
    EXPECT_TRUE(later.AskFirstToShow());
    EXPECT_EQ(ReadRequest(next), std::optional<std::string>("show"));
}

TEST_F(SingleInstanceTest, ACommandLineHoldingTheLockIsNoInstanceAndIsWaitedFor) {
    SingleInstance command;
    ASSERT_EQ(command.Acquire(L"test", folder_, SingleInstance::Mode::kCommand),
              SingleInstance::Role::kFirst);
    // Command mode holds the lock but opens no listening socket, so a start given 0 as its fourth
    // argument gets kUnanswered and has no one to ask.
    EXPECT_LT(command.ListenFd(), 0);
    SingleInstance start;
    EXPECT_EQ(start.Acquire(L"test", folder_, kInstance, 0), SingleInstance::Role::kUnanswered);
    EXPECT_FALSE(start.AskFirstToShow());

    // Whenever the command line ends, the waiting start becomes the first instance.
    auto waiting =
        std::async(std::launch::async, [&] { return start.Acquire(L"test", folder_, kInstance); });
    command.Release();
    EXPECT_EQ(waiting.get(), SingleInstance::Role::kFirst);
    EXPECT_GE(start.ListenFd(), 0);
}

TEST_F(SingleInstanceTest, WhatAnotherHandPlantedIsNotTrusted) {
    const std::string target = folder_ + "/target";
    // A link planted where test.lock would go must make Acquire fail without creating the link's
    // target.
    ASSERT_EQ(::symlink(target.c_str(), (folder_ + "/test.lock").c_str()), 0);
    SingleInstance instance;
    EXPECT_EQ(instance.Acquire(L"test", folder_, kInstance), SingleInstance::Role::kFailed);
    EXPECT_NE(::access(target.c_str(), F_OK), 0);

    // A runtime folder that others may write, or reached through a link, is refused too.
    const std::string open = folder_ + "/open";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    EXPECT_EQ(instance.Acquire(L"test", open, kInstance), SingleInstance::Role::kFailed);
    const std::string own = folder_ + "/own";
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(own.c_str(), (folder_ + "/link").c_str()), 0);
    EXPECT_EQ(instance.Acquire(L"test", folder_ + "/link", kInstance),
              SingleInstance::Role::kFailed);
    EXPECT_EQ(instance.Acquire(L"test", own, kInstance), SingleInstance::Role::kFirst);
    instance.Release();
    // Handing the folder to another owner needs chown, which only root may do, so this case runs
    // only as root.
    if (::getuid() == 0) {  // a folder of another user
        ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
        EXPECT_EQ(instance.Acquire(L"test", own, kInstance), SingleInstance::Role::kFailed);
    }
}

}  // namespace
