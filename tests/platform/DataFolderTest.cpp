// The user's data folder: where it lies, how it is made, and how files of an older run are
// taken over.
#include "platform/DataFolder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fakes/ScopedEnv.h"
#include "fakes/TempFolder.h"
#include "fakes/TraceCapture.h"

namespace {

namespace fs = std::filesystem;
using fakes::ReadText;
using fakes::WriteText;

// Returns only the permission bits. The stat buffer starts zeroed, so a path that cannot be
// stat'ed gives 0.
mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// The home directory from the password database, used for the row where HOME is unset. It is empty
// if the user has no entry.
std::wstring PasswordHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? fs::path(entry->pw_dir).wstring() : std::wstring();
}

TEST(DataFolderPlaceTest, FollowsTheBaseDirectoryRules) {
    struct Row {
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        std::wstring folder;
    };
    // XDG_CONFIG_HOME is used only when it is set, non-empty and absolute. Otherwise the folder is
    // HOME/.config/vhidkey, and with HOME unset the password home takes HOME's place.
    const Row rows[] = {
        {"/cfg", "/home/u", L"/cfg/vhidkey"},
        {std::nullopt, "/home/u", L"/home/u/.config/vhidkey"},
        {"", "/home/u", L"/home/u/.config/vhidkey"},
        // A relative path is ignored, as the rules say.
        {"cfg", "/home/u", L"/home/u/.config/vhidkey"},
        {"/cfg", std::nullopt, L"/cfg/vhidkey"},
        {std::nullopt, std::nullopt, PasswordHome() + L"/.config/vhidkey"},
    };
    for (const Row& row : rows) {
        // A nullopt value unsets the variable for this row, and the old value comes back when the
        // iteration ends.
        fakes::ScopedEnv configHome("XDG_CONFIG_HOME", row.configHome);
        fakes::ScopedEnv home("HOME", row.home);
        EXPECT_EQ(platform::DataFolder(), row.folder)
            << row.configHome.value_or("(unset)") << " " << row.home.value_or("(unset)");
        // DataFilePath is always the folder followed by "/" and the file name.
        EXPECT_EQ(platform::DataFilePath(L"record.xml"), row.folder + L"/record.xml");
    }
}

TEST(DataFolderPlaceTest, TheTestHookStandsInUntilCleared) {
    fakes::ScopedEnv configHome("XDG_CONFIG_HOME", "/cfg");
    // The override wins over XDG_CONFIG_HOME. Passing an empty path clears it, so the environment
    // rules apply again.
    platform::SetDataFolderForTesting(L"/elsewhere");
    EXPECT_EQ(platform::DataFilePath(L"macro.xml"), L"/elsewhere/macro.xml");
    platform::SetDataFolderForTesting({});
    EXPECT_EQ(platform::DataFolder(), L"/cfg/vhidkey");
}

class DataFolderTest : public ::testing::Test {
protected:
    // A fixed umask of 022 keeps the runner's own mask out of the mode checks. With this mask, a
    // 0700 result shows the mode was set to 0700 explicitly, since a default 0777 would come out
    // as 0755. The old mask is restored in TearDown.
    void SetUp() override { oldMask_ = ::umask(022); }
    void TearDown() override { ::umask(oldMask_); }

    fakes::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
    mode_t oldMask_ = 0;
};

TEST_F(DataFolderTest, MissingFoldersAreMadePrivateAndExistingOnesLeftAlone) {
    fs::create_directory(dir_ / "home");
    fs::permissions(dir_ / "home", fs::perms(0755));
    const fs::path folder = dir_ / "home" / ".config" / "vhidkey";
    ASSERT_TRUE(platform::MakePrivateFolder(folder.wstring()));
    // An existing ancestor keeps its mode, while each missing level (.config and vhidkey) is made
    // 0700.
    EXPECT_EQ(ModeOf(dir_ / "home"), 0755u);
    EXPECT_EQ(ModeOf(dir_ / "home" / ".config"), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    // Made already: nothing to do.
    fs::permissions(folder, fs::perms(0750));
    // A trailing slash is accepted. An existing folder counts as success and keeps its 0750 mode.
    EXPECT_TRUE(platform::MakePrivateFolder(folder.wstring() + L"/"));
    EXPECT_EQ(ModeOf(folder), 0750u);
}

TEST_F(DataFolderTest, APathTakenByAFileIsRefusedAndTraced) {
    fakes::TraceCapture traces;
    WriteText(dir_ / ".config", "not a folder");
    EXPECT_FALSE(platform::MakePrivateFolder((dir_ / ".config" / "vhidkey").wstring()));
    // The trace names the first component that could not be made, followed by the system's error
    // text.
    EXPECT_TRUE(traces.Contains("folders: cannot make " + (dir_ / ".config").string() +
                                ": Not a directory\n"));
    EXPECT_FALSE(platform::MakePrivateFolder(L""));
}

TEST_F(DataFolderTest, OnlyFilesMissingFromTheTargetAreCopied) {
    const fs::path from = dir_ / "program";
    const fs::path to = dir_ / "data";
    fs::create_directories(from);
    fs::create_directories(to);
    WriteText(from / "record.xml", "older records");
    WriteText(from / "macro.xml", "older macros");
    WriteText(to / "macro.xml", "the user's macros");

    // Only listed names that exist in the source and are missing from the target are copied, and
    // the names copied are returned. ledeffect.xml exists in neither folder, so it is skipped
    // without error.
    const auto copied = platform::CopyMissingFiles(from.wstring(), to.wstring(),
                                                   {L"record.xml", L"macro.xml", L"ledeffect.xml"});
    EXPECT_EQ(copied, std::vector<std::wstring>{L"record.xml"});
    EXPECT_EQ(ReadText(to / "record.xml"), "older records");
    EXPECT_EQ(ReadText(to / "macro.xml"), "the user's macros");
    EXPECT_FALSE(fakes::Exists(to / "ledeffect.xml"));
    // Exactly two entries confirms nothing outside the list was copied.
    EXPECT_EQ(std::distance(fs::directory_iterator(to), fs::directory_iterator()), 2);
    // The source stays as it was.
    EXPECT_EQ(ReadText(from / "macro.xml"), "older macros");

    WriteText(from / "record.xml", "changed later");
    // Once the target has the file, later changes in the source are not copied again.
    EXPECT_TRUE(platform::CopyMissingFiles(from.wstring(), to.wstring(), {L"record.xml"}).empty());
    EXPECT_EQ(ReadText(to / "record.xml"), "older records");
}

}  // namespace
