/*
 * Exercises ProfileStore over a temporary folder. The fixture writes files tagged "first" on top
 * and opens the store, so each test starts with one profile. Tests drive Add, Rename, Duplicate,
 * Remove and Switch, then compare the top files and profile folders using the ProfileTestFiles.h
 * helpers. Many tests open a second store over the same folder to see what the next start would
 * find. Free tests cover the name rules, UTF-8 decoding of folder names, and reading and writing
 * the profiles.xml record.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <pugixml.hpp>

#include "fakes/TempFolder.h"
#include "fakes/TraceCapture.h"
#include "platform/FileSaver.h"
#include "profiles/ProfileName.h"
#include "profiles/ProfileState.h"
#include "profiles/ProfileStore.h"
#include "tests/profiles/ProfileTestFiles.h"

namespace {

using profiletest::Contents;
using profiletest::Current;
using profiletest::Read;
using profiletest::Tagged;
using profiletest::Write;

class ProfileStoreTest : public ::testing::Test {
protected:
    // The files are written before Open, so Open finds top files and no record, and keeps those
    // files as "Profile 1".
    void SetUp() override {
        Write(folder_.path(), Tagged("first"));
        ASSERT_EQ(store_.Open(), ProfileError::kNone);
    }

    // A second store over the same folder, as the next start of the program sees it.
    ProfileStore Reopened() {
        // This store is built fresh over the same path. What it reports therefore comes from the
        // disk, not from anything store_ holds in memory.
        ProfileStore store(folder_.path().wstring());
        EXPECT_EQ(store.Open(), ProfileError::kNone);
        return store;
    }

    fakes::TempFolder folder_;
    // Declared after folder_ because members are built in declaration order: the folder must exist
    // before the store takes its path.
    ProfileStore store_{folder_.path().wstring()};
};

// The limits shown: 64 'x' pass, but 64 copies of U+1F600 are refused as too long, so the length
// limit is not a count of characters. A backslash is allowed and only '/' is refused. Any leading
// dot is refused, not only "." and "..". Tab and DEL count as control characters.
TEST(ProfileNameTest, UnfitNamesAreRefusedWithTheirReason) {
    const struct {
        std::wstring name;
        ProfileError expected;
    } cases[] = {
        {L"Profile 1", ProfileError::kNone},
        {L"游戏 Game-2_(fast)", ProfileError::kNone},
        {L"a\\b", ProfileError::kNone},
        {std::wstring(64, L'x'), ProfileError::kNone},
        {L"", ProfileError::kNameEmpty},
        {std::wstring(65, L'x'), ProfileError::kNameTooLong},
        {std::wstring(64, L'\U0001F600'), ProfileError::kNameTooLong},
        {L"a/b", ProfileError::kNameHasSlash},
        {L"/", ProfileError::kNameHasSlash},
        {L".", ProfileError::kNameStartsWithDot},
        {L"..", ProfileError::kNameStartsWithDot},
        {L".hidden", ProfileError::kNameStartsWithDot},
        {L"a\nb", ProfileError::kNameHasControl},
        {L"tab\t", ProfileError::kNameHasControl},
        {L"del\x7F", ProfileError::kNameHasControl},
        {L" lead", ProfileError::kNameHasOuterBlank},
        {L"trail ", ProfileError::kNameHasOuterBlank},
    };
    for (const auto& each : cases) {
        // The failure message shows the name converted to UTF-8.
        EXPECT_EQ(CheckProfileName(each.name), each.expected) << pugi::as_utf8(each.name);
    }
}

// The first start copies rather than moves: the same files stay on top and a copy sits in Profile
// 1's folder. A reopened store agrees on which profile is active.
TEST_F(ProfileStoreTest, TheFirstStartKeepsTheExistingFilesAsProfile1) {
    EXPECT_EQ(store_.List(), std::vector<std::wstring>{L"Profile 1"});
    EXPECT_EQ(store_.Active(), L"Profile 1");
    EXPECT_EQ(Read(store_.FolderOf(L"Profile 1")), Tagged("first"));
    EXPECT_EQ(Read(folder_.path()), Tagged("first"));
    EXPECT_EQ(Reopened().Active(), L"Profile 1");
}

// A switch first saves the top files into the outgoing profile's folder, then puts the incoming
// profile's files on top. The "edited" files therefore end up in Profile 1's folder and come back
// on top on the switch back. Game's folder still holds its own files afterwards.
TEST_F(ProfileStoreTest, ASwitchKeepsTheTopFilesAndPutsTheOthersOnTop) {
    ASSERT_EQ(store_.Add(L"Game"), ProfileError::kNone);
    Write(store_.FolderOf(L"Game"), Tagged("game"));
    Write(folder_.path(), Tagged("edited"));  // what the program saved meanwhile

    ASSERT_EQ(store_.Switch(L"Game"), ProfileError::kNone);
    EXPECT_EQ(Read(folder_.path()), Tagged("game"));
    EXPECT_EQ(Read(store_.FolderOf(L"Profile 1")), Tagged("edited"));
    EXPECT_EQ(Reopened().Active(), L"Game");

    ASSERT_EQ(store_.Switch(L"Profile 1"), ProfileError::kNone);
    EXPECT_EQ(Read(folder_.path()), Tagged("edited"));
    EXPECT_EQ(Read(store_.FolderOf(L"Game")), Tagged("game"));
}

// Files the folder already holds are left alone, so a switch waits for the disk only for
// what changed; a file that changed is still kept.
TEST_F(ProfileStoreTest, ASwitchRewritesOnlyTheFilesThatChanged) {
    ASSERT_EQ(store_.Add(L"Game"), ProfileError::kNone);
    // A file that was rewritten is told apart from one left alone by its inode number in Profile
    // 1's folder, taken before and after the switch.
    const auto inode = [this](const char* file) {
        struct stat info {};
        EXPECT_EQ(::stat((store_.FolderOf(L"Profile 1") / file).c_str(), &info), 0) << file;
        return info.st_ino;
    };
    std::vector<ino_t> before;
    for (const char* file : kProfileDataFiles) {
        before.push_back(inode(file));
    }
    // Only index 1 differs from what Profile 1's folder already holds. Every other file on top is
    // identical to its saved copy.
    Contents edited = Tagged("first");
    edited[1] = "<edited/>";
    Write(folder_.path(), edited);

    ASSERT_EQ(store_.Switch(L"Game"), ProfileError::kNone);
    EXPECT_EQ(Read(store_.FolderOf(L"Profile 1")), edited);
    for (std::size_t i = 0; i < kProfileDataFiles.size(); ++i) {
        // Each file except index 1 must keep its inode, and index 1 must get a new one, while the
        // folder still ends up holding the edited contents.
        EXPECT_EQ(inode(kProfileDataFiles[i]) == before[i], i != 1) << kProfileDataFiles[i];
    }
}

// Switching to a profile whose folder holds no files removes every top file: Read gives nullopt
// for all four. Profile 1's folder keeps the files that were on top.
TEST_F(ProfileStoreTest, ANewProfileHasNoFilesSoItsTablesStartAtTheirDefaults) {
    ASSERT_EQ(store_.Add(L"Empty"), ProfileError::kNone);
    ASSERT_EQ(store_.Switch(L"Empty"), ProfileError::kNone);
    EXPECT_EQ(Read(folder_.path()), Contents{});
    EXPECT_EQ(Read(store_.FolderOf(L"Profile 1")), Tagged("first"));
}

// Each refused call must leave no trace. The list stays at two names, and the data folder holds
// only the data files plus two more entries.
TEST_F(ProfileStoreTest, UnfitOrTakenNamesChangeNothing) {
    ASSERT_EQ(store_.Add(L"Game"), ProfileError::kNone);
    EXPECT_EQ(store_.Add(L"Game"), ProfileError::kAlreadyExists);
    // "../outside" breaks both the slash rule and the leading-dot rule; the slash error is the one
    // expected here.
    EXPECT_EQ(store_.Add(L"../outside"), ProfileError::kNameHasSlash);
    EXPECT_EQ(store_.Add(L".."), ProfileError::kNameStartsWithDot);
    EXPECT_EQ(store_.Add(L"x/y"), ProfileError::kNameHasSlash);
    EXPECT_EQ(store_.Duplicate(L"Game", L"Profile 1"), ProfileError::kAlreadyExists);
    EXPECT_EQ(store_.Duplicate(L"Nobody", L"New"), ProfileError::kNoSuchProfile);
    EXPECT_EQ(store_.Rename(L"Game", L""), ProfileError::kNameEmpty);
    EXPECT_EQ(store_.Rename(L"Nobody", L"New"), ProfileError::kNoSuchProfile);
    EXPECT_EQ(store_.Switch(L"Nobody"), ProfileError::kNoSuchProfile);
    // Switch refuses an unfit name as an unknown profile, not with the name's own reason.
    EXPECT_EQ(store_.Switch(L".."), ProfileError::kNoSuchProfile);
    EXPECT_EQ(store_.Remove(L"Nobody"), ProfileError::kNoSuchProfile);
    // List is alphabetical, not in order of creation: Game was added after Profile 1 but comes
    // first.
    EXPECT_EQ(store_.List(), (std::vector<std::wstring>{L"Game", L"Profile 1"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}),
              kProfileDataFiles.size() + 2);
}

// The tables hand their saves to a thread of their own; a save still queued there belongs to
// the profile that was active when it was made.
TEST_F(ProfileStoreTest, SavesStillQueuedLandBeforeTheFilesAreCopied) {
    // The store is handed the saver, so it can make saves still queued on the saver's thread land
    // before it copies anything. HoldForTesting keeps those saves from being written until then.
    platform::BackgroundFileSaver saver;
    ProfileStore store(folder_.path().wstring(), saver);
    ASSERT_EQ(store.Open(), ProfileError::kNone);
    ASSERT_EQ(store.Add(L"Game"), ProfileError::kNone);
    Write(store.FolderOf(L"Game"), Tagged("game"));
    const auto queueEdits = [&] {
        saver.HoldForTesting();
        const Contents edited = Tagged("edited");
        for (std::size_t i = 0; i < edited.size(); ++i) {
            saver.Save((folder_.path() / kProfileDataFiles[i]).string(), *edited[i]);
        }
    };

    queueEdits();
    // The copy already shows "edited" although the saves were only queued, so Duplicate waited for
    // them before copying.
    ASSERT_EQ(store.Duplicate(L"Profile 1", L"Copy"), ProfileError::kNone);
    EXPECT_EQ(Read(store.FolderOf(L"Copy")), Tagged("edited"));

    // Resets the top files so the second round starts from known contents before new edits are
    // queued.
    Write(folder_.path(), Tagged("first"));
    queueEdits();
    ASSERT_EQ(store.Switch(L"Game"), ProfileError::kNone);
    // Flushing after the switch makes any save still queued land now. Such a save would overwrite
    // Game's files on top, which the last expectation would catch.
    saver.Flush();
    // The queued saves belong to Profile 1, so they must be in its folder, not on top.
    EXPECT_EQ(Read(store.FolderOf(L"Profile 1")), Tagged("edited"));
    EXPECT_EQ(Read(folder_.path()), Tagged("game"));
}

TEST_F(ProfileStoreTest, DuplicatingTheActiveProfileCopiesItsCurrentFiles) {
    Write(folder_.path(), Tagged("edited"));
    ASSERT_EQ(store_.Duplicate(L"Profile 1", L"Copy"), ProfileError::kNone);
    EXPECT_EQ(Read(store_.FolderOf(L"Copy")), Tagged("edited"));
    EXPECT_EQ(store_.Active(), L"Profile 1");
}

// A rename of the active profile also renames Chosen, and a reopened store finds the renamed
// profile active with its files still on top.
TEST_F(ProfileStoreTest, RenamingTheActiveProfileKeepsItActiveWithItsFiles) {
    ASSERT_EQ(store_.Rename(L"Profile 1", L"Work"), ProfileError::kNone);
    EXPECT_EQ(store_.List(), std::vector<std::wstring>{L"Work"});
    EXPECT_EQ(store_.Active(), L"Work");
    EXPECT_EQ(store_.Chosen(), L"Work");
    const ProfileStore again = Reopened();
    EXPECT_EQ(again.Active(), L"Work");
    EXPECT_EQ(Current(again, L"Work"), Tagged("first"));
}

// The last profile cannot be removed. Once Game exists, removing the active Profile 1 first
// switches to Game: Game's files go on top, and both Active and Chosen become Game.
TEST_F(ProfileStoreTest, TheLastProfileStaysAndRemovingTheActiveOneSwitchesFirst) {
    EXPECT_EQ(store_.Remove(L"Profile 1"), ProfileError::kLastProfile);
    ASSERT_EQ(store_.Add(L"Game"), ProfileError::kNone);
    Write(store_.FolderOf(L"Game"), Tagged("game"));
    ASSERT_EQ(store_.Remove(L"Profile 1"), ProfileError::kNone);
    EXPECT_EQ(store_.List(), std::vector<std::wstring>{L"Game"});
    EXPECT_EQ(store_.Active(), L"Game");
    EXPECT_EQ(store_.Chosen(), L"Game");
    EXPECT_EQ(Read(folder_.path()), Tagged("game"));
}

// A switch for a window moves Active but leaves Chosen where it was. A switch by hand, the default
// reason, sets both.
TEST_F(ProfileStoreTest, AWindowSwitchKeepsTheProfileChosenByHand) {
    ASSERT_EQ(store_.Add(L"Game"), ProfileError::kNone);
    ASSERT_EQ(store_.Switch(L"Game", ProfileStore::Reason::kByWindow), ProfileError::kNone);
    EXPECT_EQ(store_.Active(), L"Game");
    EXPECT_EQ(store_.Chosen(), L"Profile 1");
    ASSERT_EQ(store_.Switch(L"Game"), ProfileError::kNone);
    EXPECT_EQ(store_.Chosen(), L"Game");
}

// Without the record, the store cannot tell which folder the top files came from. It keeps them as
// a new profile under the first free numbered name, "Profile 2", and overwrites neither Profile 1
// nor Game.
TEST_F(ProfileStoreTest, ProfileFoldersWithoutARecordNeverTakeTheTopFiles) {
    ASSERT_EQ(store_.Add(L"Game"), ProfileError::kNone);
    Write(store_.FolderOf(L"Game"), Tagged("game"));
    std::filesystem::remove(folder_.path() / ProfileStore::kStateFile);
    const ProfileStore again = Reopened();
    EXPECT_EQ(again.Active(), L"Profile 2");
    EXPECT_EQ(Current(again, L"Profile 2"), Tagged("first"));
    EXPECT_EQ(Current(again, L"Profile 1"), Tagged("first"));
    EXPECT_EQ(Current(again, L"Game"), Tagged("game"));
}

// A folder placed under the profiles folder after Open is listed and can be switched to without
// reopening the store.
TEST_F(ProfileStoreTest, AProfileFolderCopiedInFromElsewhereIsListedAndUsable) {
    Write(folder_.path() / ProfileStore::kProfilesFolder / "Imported", Tagged("imported"));
    EXPECT_EQ(store_.List(), (std::vector<std::wstring>{L"Imported", L"Profile 1"}));
    ASSERT_EQ(store_.Switch(L"Imported"), ProfileError::kNone);
    EXPECT_EQ(Read(folder_.path()), Tagged("imported"));
}

// Folder names are bytes; only those that are UTF-8 can be shown, typed and chosen again.
TEST(ProfileNameTest, OnlyUtf8BytesSpellAName) {
    // Truncated sequences, overlong forms, surrogates, values above U+10FFFF and lone continuation
    // bytes are all refused. Empty bytes give an empty name rather than nullopt.
    const struct {
        std::string bytes;
        std::optional<std::wstring> expected;
    } cases[] = {
        {"Game", L"Game"},
        {"\xe6\xb8\xb8\xe6\x88\x8f \xf0\x9f\x98\x80", L"\u6e38\u620f \U0001F600"},
        {"", L""},
        {"Game\xff", std::nullopt},
        {"Game\xe6\xb8", std::nullopt},      // cut short
        {"\xc1\x81", std::nullopt},          // "A" in two bytes
        {"\xed\xa0\x80", std::nullopt},      // a surrogate
        {"\xf4\x90\x80\x80", std::nullopt},  // beyond U+10FFFF
        {"\x80", std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(ProfileNameFromBytes(each.bytes), each.expected) << each.bytes;
    }
}

TEST_F(ProfileStoreTest, AFolderWhoseNameIsNoUtf8IsNoProfile) {
    Write(folder_.path() / ProfileStore::kProfilesFolder / "Game\xff", Tagged("game"));
    // A folder whose name is not UTF-8 is left out of List, so Switch reports no such profile even
    // for its readable prefix.
    EXPECT_EQ(store_.List(), std::vector<std::wstring>{L"Profile 1"});
    EXPECT_EQ(store_.Switch(L"Game"), ProfileError::kNoSuchProfile);
    // The capture starts just before the reopen, so the trace line checked is one written while
    // the new store opens.
    fakes::TraceCapture traces;
    EXPECT_EQ(Reopened().List(), std::vector<std::wstring>{L"Profile 1"});
    EXPECT_TRUE(traces.Contains("profiles: a folder in " +
                                (folder_.path() / ProfileStore::kProfilesFolder).string() +
                                " is skipped: the name is no UTF-8\n"))
        << testing::PrintToString(traces.Lines());
}

// "profiles.xml" edited by hand or by another program: its names never become paths. A bad
// active profile is as good as none, so the top files become a profile of their own; a bad
// chosen one falls back to the active one.
TEST(ProfileRecordTest, NamesNoProfileCanHaveAreIgnoredAndNeverBecomePaths) {
    // Each case builds its own folder: top files, Work and Game folders, and a record with pending
    // set to "files". A bad active name leaves the top files to become a third profile. A bad
    // chosen name keeps Work active with just two profiles.
    const struct {
        std::string active;
        std::string chosen;
        std::wstring expectedActive;
    } cases[] = {
        {"../../escaped", "Game", L"Profile 1"}, {"Game/../Work", "Game", L"Profile 1"},
        {"hidden\x01", "Game", L"Profile 1"},    {".hidden", "Game", L"Profile 1"},
        {"Game\xff", "Game", L"Profile 1"},      {"Work", "../../escaped", L"Work"},
        {"Work", "Game\xff", L"Work"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.active + " / " + each.chosen);
        fakes::TempFolder root;
        const std::filesystem::path data = root.path() / "data";
        Write(data, Tagged("top"));
        Write(data / ProfileStore::kProfilesFolder / "Work", Tagged("work"));
        Write(data / ProfileStore::kProfilesFolder / "Game", Tagged("game"));
        fakes::WriteText(data / ProfileStore::kStateFile, "<profiles active=\"" + each.active +
                                                              "\" chosen=\"" + each.chosen +
                                                              "\" pending=\"files\"/>");
        fakes::TraceCapture traces;

        ProfileStore store(data.wstring());
        ASSERT_EQ(store.Open(), ProfileError::kNone);
        EXPECT_EQ(store.Active(), each.expectedActive);
        EXPECT_EQ(store.Chosen(), each.expectedActive);
        // No name holding "../" may create anything outside the data folder.
        EXPECT_FALSE(std::filesystem::exists(root.path() / "escaped"));
        // A third folder appears only when the active name was rejected and the top files needed a
        // profile of their own.
        const std::size_t profiles = each.expectedActive == L"Work" ? 2 : 3;
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(data / ProfileStore::kProfilesFolder),
                          {}),
            profiles);
        EXPECT_EQ(Read(store.FolderOf(L"Game")), Tagged("game"));
        if (each.expectedActive != L"Work") {
            EXPECT_EQ(Read(store.FolderOf(L"Work")), Tagged("work"));
            // The top files are left as they were, and Work's folder is not overwritten by them.
            EXPECT_EQ(Current(store, store.Active()), Tagged("top"));
        }
        // Every case must log at least one line that mentions profiles.xml.
        const auto& lines = traces.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("profiles.xml") != std::string::npos;
        })) << testing::PrintToString(lines);
    }
}

// A record round-trips names holding quotes and XML special characters. A cut-off document, a
// missing active attribute, a wrong root element and an unknown pending value each read as
// nullopt.
TEST(ProfileStateTest, ADamagedRecordReadsAsNone) {
    fakes::TempFolder folder;
    const std::wstring path = folder.PathOf("profiles.xml");
    const ProfileState state{L"A \"&<>", L"B", ProfileState::Pending::kRename, L"C"};
    ASSERT_TRUE(WriteProfileState(path, state));
    EXPECT_EQ(ReadProfileState(path), state);
    for (const char* damaged : {"<profiles active=\"A\"", "<profiles/>", "<other active=\"A\"/>",
                                "<profiles active=\"A\" pending=\"what\"/>"}) {
        fakes::WriteText(folder.path() / "profiles.xml", damaged);
        EXPECT_EQ(ReadProfileState(path), std::nullopt) << damaged;
    }
}

}  // namespace
