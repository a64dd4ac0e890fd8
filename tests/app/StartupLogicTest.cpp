#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "platform/linux/UnixSocket.h"

namespace {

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
    EXPECT_EQ(JoinCommandLine(3, argv), L"-hid x");
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vhk-instance.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + folder_).c_str()); }
    std::string folder_;
};

TEST_F(SingleInstanceTest, NamesAreMadeSafeAsFileNames) {
    EXPECT_EQ(SingleInstance::FileStem(L"vhidkey-7f3c", folder_), "vhidkey-7f3c");
    EXPECT_EQ(SingleInstance::FileStem(L"../../etc/x y", folder_), ".._.._etc_x_y");
    EXPECT_EQ(SingleInstance::FileStem(L"", folder_), "vhidkey");
    EXPECT_EQ(SingleInstance::FileStem(L"..", folder_), "vhidkey");
    EXPECT_EQ(SingleInstance::FileStem(std::wstring(200, L'a'), folder_).size(), 64u);
    // In the shared /tmp the user's id keeps users apart.
    EXPECT_EQ(SingleInstance::FileStem(L"n", "/tmp"), "n-" + std::to_string(::getuid()));
}

TEST_F(SingleInstanceTest, ALaterStartFindsTheFirstAndAsksItToShow) {
    SingleInstance first;
    ASSERT_EQ(first.Acquire(L"test", folder_), SingleInstance::Role::kFirst);
    struct stat info {};
    ASSERT_EQ(::stat(first.SocketPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    SingleInstance later;
    ASSERT_EQ(later.Acquire(L"test", folder_), SingleInstance::Role::kLater);
    ASSERT_TRUE(later.AskFirstToShow());
    const auto request = first.AcceptRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->line, "show");
    EXPECT_FALSE(first.AcceptRequest().has_value());  // nothing more waiting

    // Another name is another program.
    SingleInstance other;
    EXPECT_EQ(other.Acquire(L"other", folder_), SingleInstance::Role::kFirst);
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainOnceTheFirstEnds) {
    {
        SingleInstance first;
        ASSERT_EQ(first.Acquire(L"test", folder_), SingleInstance::Role::kFirst);
    }
    SingleInstance next;
    EXPECT_EQ(next.Acquire(L"test", folder_), SingleInstance::Role::kFirst);
    // A socket left behind by an instance that ended is replaced.
    SingleInstance later;
    ASSERT_EQ(later.Acquire(L"test", folder_), SingleInstance::Role::kLater);
    EXPECT_TRUE(later.AskFirstToShow());
    EXPECT_TRUE(next.AcceptRequest().has_value());
}

TEST_F(SingleInstanceTest, APlantedLinkIsNotFollowed) {
    const std::string target = folder_ + "/target";
    ASSERT_EQ(::symlink(target.c_str(), (folder_ + "/test.lock").c_str()), 0);
    SingleInstance instance;
    EXPECT_EQ(instance.Acquire(L"test", folder_), SingleInstance::Role::kFailed);
    EXPECT_NE(::access(target.c_str(), F_OK), 0);
}

TEST_F(SingleInstanceTest, ARequestCutShortIsDropped) {
    SingleInstance first;
    ASSERT_EQ(first.Acquire(L"test", folder_), SingleInstance::Role::kFirst);
    SingleInstance later;
    ASSERT_EQ(later.Acquire(L"test", folder_), SingleInstance::Role::kLater);
    platform::UniqueFd peer = platform::ConnectUnixSocket(first.SocketPath());
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(
        platform::SendAll(peer.get(), {'s', 'h', 'o', 'w'}, platform::Deadline::After(1000)));
    peer.Reset();
    EXPECT_FALSE(first.AcceptRequest().has_value());
}

}  // namespace
