#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fakes/SmallDisk.h"
#include "fakes/TempFolder.h"
#include "profiles/ProfileState.h"
#include "profiles/ProfileStore.h"
#include "tests/profiles/ProfileTestFiles.h"

namespace {

using profiletest::Contents;
using profiletest::Current;
using profiletest::Read;
using profiletest::Tagged;
using profiletest::Write;

constexpr std::size_t kDiskBytes = 128 * 1024;

// Files bigger than the space a nearly full disk leaves, so that putting them on top fails.
Contents Big(const std::string& tag) {
    Contents contents = Tagged(tag);
    for (std::optional<std::string>& file : contents) {
        file = "<" + tag + std::string(6 * 1024, ' ') + "/>";
    }
    return contents;
}

// A data folder on a tmpfs of its own: "Work" active with its files edited since the last
// switch, and "Game" with files too big for what is left once the disk is filled.
class FullDiskFolder {
public:
    bool Mounted() const { return disk_.Mounted(); }
    fakes::SmallDisk& Disk() { return disk_; }
    const std::filesystem::path& Data() const { return data_; }

    void Prepare(ProfileStore& store) {
        Write(data_, Tagged("work"));
        ASSERT_EQ(store.Open(), ProfileError::kNone);
        ASSERT_EQ(store.Rename(L"Profile 1", L"Work"), ProfileError::kNone);
        ASSERT_EQ(store.Add(L"Game"), ProfileError::kNone);
        Write(store.FolderOf(L"Game"), Big("game"));
        Write(data_, Tagged("work-edited"));
    }

    // What the next start of the program finds once there is room again.
    ProfileStore NextStart() {
        disk_.Free();
        ProfileStore store(data_.wstring());
        EXPECT_EQ(store.Open(), ProfileError::kNone);
        return store;
    }

private:
    fakes::TempFolder folder_;
    fakes::SmallDisk disk_{folder_.path(), kDiskBytes};
    std::filesystem::path data_ = folder_.path() / "vhidkey";
};

// Every profile holds its own files (compared whole: the big files make long messages).
void ExpectEveryProfileWhole(const ProfileStore& store) {
    EXPECT_TRUE(Current(store, L"Work") == Tagged("work-edited")) << "Work's files are lost";
    EXPECT_TRUE(Current(store, L"Game") == Big("game")) << "Game's files are lost";
}

class ProfileFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder_.Mounted()) {
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        }
        folder_.Prepare(store_);
    }

    FullDiskFolder folder_;
    std::filesystem::path data_ = folder_.Data();
    ProfileStore store_{data_.wstring()};
};

// The disk fills up while the new files go on top; the space left still takes the record.
TEST_F(ProfileFullDiskTest, ASwitchThatCannotFinishIsUndone) {
    ASSERT_TRUE(folder_.Disk().Fill(4 * 1024));
    EXPECT_EQ(store_.Switch(L"Game"), ProfileError::kFileSystem);
    EXPECT_EQ(store_.Active(), L"Work");
    EXPECT_TRUE(store_.Settled());
    EXPECT_EQ(Read(data_), Tagged("work-edited"));
    EXPECT_EQ(ReadProfileState((data_ / ProfileStore::kStateFile).wstring()),
              (ProfileState{L"Work", L"Work", ProfileState::Pending::kNone, {}}));

    folder_.Disk().Free();
    EXPECT_EQ(store_.Switch(L"Work"), ProfileError::kNone);
    ASSERT_EQ(store_.Switch(L"Game"), ProfileError::kNone);
    EXPECT_TRUE(Read(data_) == Big("game"));
    ExpectEveryProfileWhole(store_);
    ExpectEveryProfileWhole(folder_.NextStart());
}

// The disk is full to the last byte as soon as the record names the new profile: neither the
// new files nor the way back can be written.
class ProfileDiskFullToTheLastByteTest : public ProfileFullDiskTest {
protected:
    void SwitchOnAFullDisk() {
        bool filled = false;
        store_.SetStepHookForTesting([&] {
            const auto state = ReadProfileState((data_ / ProfileStore::kStateFile).wstring());
            if (!filled && state && state->active == L"Game") {
                filled = folder_.Disk().Fill(0);
            }
        });
        EXPECT_EQ(store_.Switch(L"Game"), ProfileError::kFileSystem);
        store_.SetStepHookForTesting(nullptr);
        ASSERT_TRUE(filled);
        // The program keeps the tables it has: the old profile stays in use.
        EXPECT_EQ(store_.Active(), L"Work");
        EXPECT_FALSE(store_.Settled());
    }
};

TEST_F(ProfileDiskFullToTheLastByteTest, TheNextStartFindsEveryProfileWhole) {
    SwitchOnAFullDisk();
    ExpectEveryProfileWhole(folder_.NextStart());
}

TEST_F(ProfileDiskFullToTheLastByteTest, TheNextSwitchNeverKeepsTheTopFilesAsAProfiles) {
    SwitchOnAFullDisk();
    folder_.Disk().Free();
    ASSERT_EQ(store_.Switch(L"Work"), ProfileError::kNone);
    EXPECT_TRUE(store_.Settled());
    ExpectEveryProfileWhole(store_);
    ASSERT_EQ(store_.Switch(L"Game"), ProfileError::kNone);
    ExpectEveryProfileWhole(store_);
    ExpectEveryProfileWhole(folder_.NextStart());
}

// Killed at every step of a switch that fails and is undone, the next start still finds
// every profile whole.
TEST(ProfileFullDiskKillTest, AKilledUndoLosesNoProfile) {
    for (int step = 1;; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        FullDiskFolder folder;
        if (!folder.Mounted()) {
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        }
        {
            ProfileStore store(folder.Data().wstring());
            folder.Prepare(store);
        }
        ASSERT_TRUE(folder.Disk().Fill(4 * 1024));
        const bool killed = profiletest::KilledAfter(
            folder.Data(), step, [](ProfileStore& store) { store.Switch(L"Game"); });
        ExpectEveryProfileWhole(folder.NextStart());
        if (!killed) {
            EXPECT_GT(step, 6) << "the switch was never killed while it was undone";
            return;
        }
    }
}

}  // namespace
