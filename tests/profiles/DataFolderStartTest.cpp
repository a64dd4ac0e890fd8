// The data folder at start: made when missing, and the data files of an older run taken over
// from the program directory by the start that makes it, and only by that one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fakes/ScopedEnv.h"
#include "fakes/TempFolder.h"
#include "profiles/DataFolderStart.h"

namespace {

namespace fs = std::filesystem;
using fakes::ReadText;
using fakes::WriteText;

// Each test gets a program folder holding three data files and an XDG_CONFIG_HOME inside the temp
// folder, so the data folder is expected at config/vhidkey.
class DataFolderStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program_);
        WriteText(program_ / "config.xml", "the shipped configuration");
        WriteText(program_ / "record.xml", "older records");
        WriteText(program_ / "ledeffect.xml", "older effects");
    }

    fakes::TempFolder folder_;
    const fs::path program_ = folder_.path() / "program";
    const fs::path config_ = folder_.path() / "config";
    const fs::path data_ = config_ / "vhidkey";
    fakes::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.string()};
};

TEST_F(DataFolderStartTest, TheFirstStartMakesTheFolderAndTakesOverTheDataFiles) {
    // The first call creates the folder with mode 0700 and copies record.xml and ledeffect.xml but
    // not config.xml. The program folder keeps its own copies.
    EXPECT_EQ(PrepareDataFolder(program_.wstring()), data_.wstring());
    struct stat status {};
    ASSERT_EQ(::stat(data_.c_str(), &status), 0);
    // Masking with 07777 drops the file-type bits, so only permission, set-id and sticky bits are
    // compared.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(ReadText(data_ / "record.xml"), "older records");
    EXPECT_EQ(ReadText(data_ / "ledeffect.xml"), "older effects");
    EXPECT_FALSE(fakes::Exists(data_ / "config.xml"));
    EXPECT_FALSE(fakes::Exists(data_ / "macro.xml"));
    EXPECT_EQ(ReadText(program_ / "record.xml"), "older records");
}

TEST_F(DataFolderStartTest, LaterStartsCopyNothingAgain) {
    // After this first call the folder exists, so the second call below must treat it as already
    // set up.
    PrepareDataFolder(program_.wstring());
    WriteText(data_ / "record.xml", "the user's records");
    fs::remove(data_ / "ledeffect.xml");  // the user's own choice: back to the defaults
    WriteText(program_ / "macro.xml", "older macros");

    // The user's edits stay and the deleted file is not restored. macro.xml, added to the program
    // folder later, is not copied.
    EXPECT_EQ(PrepareDataFolder(program_.wstring()), data_.wstring());
    EXPECT_EQ(ReadText(data_ / "record.xml"), "the user's records");
    EXPECT_FALSE(fakes::Exists(data_ / "ledeffect.xml"));
    EXPECT_FALSE(fakes::Exists(data_ / "macro.xml"));
}

TEST_F(DataFolderStartTest, AnExistingFolderOfTheUserIsLeftAsItIs) {
    // A folder the user made beforehand is not new: nothing is copied into it and its 0750 mode is
    // kept.
    fs::create_directories(data_);
    fs::permissions(data_, fs::perms(0750));
    EXPECT_EQ(PrepareDataFolder(program_.wstring()), data_.wstring());
    EXPECT_EQ(folder_.EntryCount(), 2u);
    EXPECT_TRUE(fs::is_empty(data_));
    EXPECT_EQ(fs::status(data_).permissions(), fs::perms(0750));
}

}  // namespace
