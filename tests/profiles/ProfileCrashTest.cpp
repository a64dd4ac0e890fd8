/*
 * Checks that killing the program part-way through a switch, a rename or a removal never loses a
 * profile's files. Each test gives KillAtEveryStep an operation and a check. KillAtEveryStep
 * builds a fresh two-profile folder with Prepare and runs the operation in a child process that is
 * killed after step 1, then step 2, and so on. After each run it opens a new store over what is
 * left and applies the check. The loop ends at the first step count the operation finishes within.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fakes/TempFolder.h"
#include "profiles/ProfileStore.h"
#include "tests/profiles/ProfileTestFiles.h"

namespace {

using profiletest::Current;
using profiletest::KilledAfter;
using profiletest::Tagged;
using profiletest::Write;

// Two profiles, "Work" active with files edited since the last switch, and "Game".
class ProfileCrashTest : public ::testing::Test {
protected:
    // The order matters. The top files are written before Open, so the first start keeps them as
    // "Profile 1". The last Write runs after Game exists, so Work's top files differ from its
    // folder, as after edits since the last switch.
    void Prepare(const std::filesystem::path& folder) {
        Write(folder, Tagged("work"));
        ProfileStore store(folder.wstring());
        ASSERT_EQ(store.Open(), ProfileError::kNone);
        ASSERT_EQ(store.Rename(L"Profile 1", L"Work"), ProfileError::kNone);
        ASSERT_EQ(store.Add(L"Game"), ProfileError::kNone);
        Write(store.FolderOf(L"Game"), Tagged("game"));
        Write(folder, Tagged("work-edited"));
    }

    // Kills `operation` after each of its steps in turn; after each kill the next start must
    // find every profile whole. `expect` checks the store the next start sees.
    void KillAtEveryStep(const std::function<void(ProfileStore&)>& operation,
                         const std::function<void(const ProfileStore&)>& expect) {
        // The loop has no upper bound. A new folder each round keeps the partial work of an
        // earlier child from carrying over. The loop ends only when KilledAfter reports that the
        // operation ran to its end.
        for (int step = 1;; ++step) {
            fakes::TempFolder folder;
            Prepare(folder.path());
            const bool killed = KilledAfter(folder.path(), step, operation);
            ProfileStore next(folder.path().wstring());
            ASSERT_EQ(next.Open(), ProfileError::kNone) << "step " << step;
            expect(next);
            // A run that is not killed means step exceeded the number of steps the operation
            // takes, so every earlier step was tried. If step 1 already finishes, the operation
            // changed the disk at no step, and the test fails.
            if (!killed) {
                EXPECT_GT(step, 1) << "the operation was never killed half-way";
                return;
            }
        }
    }
};

TEST_F(ProfileCrashTest, AKilledSwitchLosesNoProfile) {
    KillAtEveryStep([](ProfileStore& store) { store.Switch(L"Game"); },
                    [](const ProfileStore& next) {
                        EXPECT_EQ(Current(next, L"Work"), Tagged("work-edited"));
                        EXPECT_EQ(Current(next, L"Game"), Tagged("game"));
                    });
}

TEST_F(ProfileCrashTest, AKilledRenameOfTheActiveProfileLosesNothing) {
    KillAtEveryStep([](ProfileStore& store) { store.Rename(L"Work", L"Office"); },
                    [](const ProfileStore& next) {
                        // Where the kill landed decides whether the name is still "Work" or
                        // already "Office". Exactly one of the two must exist, and it must be the
                        // active one holding the edited files.
                        const std::wstring work = next.Exists(L"Work") ? L"Work" : L"Office";
                        EXPECT_NE(next.Exists(L"Work"), next.Exists(L"Office"));
                        EXPECT_EQ(next.Active(), work);
                        EXPECT_EQ(Current(next, work), Tagged("work-edited"));
                        EXPECT_EQ(Current(next, L"Game"), Tagged("game"));
                    });
}

TEST_F(ProfileCrashTest, AKilledRemovalOfTheActiveProfileKeepsTheOther) {
    KillAtEveryStep([](ProfileStore& store) { store.Remove(L"Work"); },
                    [](const ProfileStore& next) {
                        EXPECT_EQ(Current(next, L"Game"), Tagged("game"));
                        if (next.Exists(L"Work")) {
                            EXPECT_EQ(Current(next, L"Work"), Tagged("work-edited"));
                        }
                    });
}

}  // namespace
