/*
 * Tests MacroLibrary in memory: its defaults, the generated group names, which calls save, reading
 * through a negative group index, and Reset. AddGroup saves, and so do RemoveGroup and RenameGroup
 * when they change something. Calls with an out-of-range index or an unchanged name write nothing,
 * and edits made through a MacroGroup pointer write nothing either. The fixture binds the library
 * to a missing macro.xml and deletes the file after its setup additions, so Exists reveals each
 * later write.
 */
#include "keymap/MacroLibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

// A library bound to a file that does not exist yet, so every write shows as the file
// appearing.
class MacroLibraryTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = PathOf("macro.xml");
        EXPECT_FALSE(library_.Load(path_));
    }

    void AddNamedGroups(const std::vector<std::wstring>& names) {
        for (const std::wstring& name : names) {
            library_.AddGroup();
            // AddGroup has already saved by this point; this rename then replaces the generated
            // name.
            library_.RenameGroup(library_.GroupCount() - 1, name);
        }
        // Deleting the file the additions wrote lets a later Exists check reveal only writes made
        // after this point.
        std::filesystem::remove(path_);
    }

    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (int32_t i = 0; i < library_.GroupCount(); ++i) {
            names.push_back(library_.GetGroup(i)->name);
        }
        return names;
    }

    MacroLibrary library_;
    std::wstring path_;
};

TEST_F(MacroLibraryTest, StartsWithTheDefaults) {
    const MacroLibrary fresh;
    EXPECT_EQ(fresh.type, 0);
    EXPECT_EQ(fresh.repeat, 1);
    EXPECT_EQ(fresh.delay, 10);
    EXPECT_EQ(fresh.mode, 0);
    EXPECT_EQ(fresh.media, 0);
    EXPECT_EQ(fresh.function, 0);
    EXPECT_EQ(fresh.skcode, 0);
    EXPECT_EQ(fresh.group, 0);
    EXPECT_EQ(fresh.play, 0);
    EXPECT_EQ(fresh.playValue, 0);
    EXPECT_EQ(fresh.recording, 0);
    EXPECT_EQ(fresh.GroupCount(), 0);
    EXPECT_TRUE(fresh.Path().empty());
}

struct NameCase {
    std::vector<std::wstring> existing;
    std::wstring added;
};

class GeneratedNameTest : public MacroLibraryTest,
                          public ::testing::WithParamInterface<NameCase> {};

TEST_P(GeneratedNameTest, TakesTheFirstFreeNumberFromTheGroupCount) {
    // The number starts at the group count and rises while "Group N" is taken by an exact match.
    // With {"Group 0", "Group 2"} the count is 2, 2 is taken, so the result is "Group 3"; with
    // {"Group 5", "x"} it is "Group 2". "group 1" and "Group 1 " do not match, so "Group 1" stays
    // free.
    AddNamedGroups(GetParam().existing);
    library_.AddGroup();
    EXPECT_EQ(Names().back(), GetParam().added);
    EXPECT_EQ(library_.GetGroup(library_.GroupCount() - 1)->StepCount(), 0);
    EXPECT_TRUE(Exists(path_));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneratedNameTest,
    ::testing::Values(NameCase{{}, L"Group 0"}, NameCase{{L"Group 0", L"Group 2"}, L"Group 3"},
                      NameCase{{L"Group 1"}, L"Group 2"}, NameCase{{L"group 1"}, L"Group 1"},
                      NameCase{{L"Group 5", L"x"}, L"Group 2"},
                      NameCase{{L"Group 3", L"Group 4", L"Group 3"}, L"Group 5"},
                      NameCase{{L"Group 1 "}, L"Group 1"}));

TEST_F(MacroLibraryTest, RemovesOnlyGroupsInRange) {
    AddNamedGroups({L"a", L"b", L"c"});
    // An out-of-range index, the int32_t extremes included, is refused and saves nothing.
    for (int32_t index : {-1, 3, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(library_.RemoveGroup(index)) << index;
    }
    EXPECT_FALSE(Exists(path_));
    EXPECT_TRUE(library_.RemoveGroup(1));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a", L"c"}));
    EXPECT_TRUE(Exists(path_));
    EXPECT_TRUE(library_.RemoveGroup(1));
    EXPECT_TRUE(library_.RemoveGroup(0));
    EXPECT_FALSE(library_.RemoveGroup(0));
}

TEST_F(MacroLibraryTest, RenamesOnlyToAChangedNameInRange) {
    AddNamedGroups({L"a", L"b"});
    // Renaming a group to its current name returns false and writes nothing; an empty name is
    // accepted as a change.
    EXPECT_FALSE(library_.RenameGroup(0, L"a"));
    EXPECT_FALSE(library_.RenameGroup(-1, L"z"));
    EXPECT_FALSE(library_.RenameGroup(2, L"z"));
    EXPECT_FALSE(Exists(path_));
    EXPECT_TRUE(library_.RenameGroup(0, L"A"));
    EXPECT_TRUE(Exists(path_));
    EXPECT_TRUE(library_.RenameGroup(1, L""));
    EXPECT_TRUE(library_.RenameGroup(0, L""));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"", L""}));
}

struct GetCase {
    int32_t selected;
    int32_t index;
    const wchar_t* name;  // null: no group
};

class GetGroupTest : public MacroLibraryTest, public ::testing::WithParamInterface<GetCase> {};

// A negative index reads the group selected by the group field, so -1 and INT_MIN both fetch the
// selection. A selection that is out of range or negative yields null, and the const and non-const
// overloads must return the same pointer.
TEST_P(GetGroupTest, NegativeIndexMeansTheSelectedGroup) {
    AddNamedGroups({L"a", L"b"});
    library_.group = GetParam().selected;
    const MacroLibrary& view = library_;
    const MacroGroup* found = view.GetGroup(GetParam().index);
    EXPECT_EQ(library_.GetGroup(GetParam().index), found);
    if (GetParam().name == nullptr) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, GetParam().name);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GetGroupTest,
                         ::testing::Values(GetCase{0, 0, L"a"}, GetCase{0, 1, L"b"},
                                           GetCase{0, 2, nullptr}, GetCase{0, INT_MAX, nullptr},
                                           GetCase{1, -1, L"b"}, GetCase{0, -1, L"a"},
                                           GetCase{1, INT_MIN, L"b"}, GetCase{2, -1, nullptr},
                                           GetCase{-1, -1, nullptr},
                                           GetCase{INT_MIN, -1, nullptr}));

TEST_F(MacroLibraryTest, GroupEditsStayInMemoryUntilASave) {
    AddNamedGroups({L"a"});
    MacroGroup* group = library_.GetGroup(0);
    // Appending, moving and clearing through the pointer change only memory, so no file appears.
    group->AppendStep(MacroStep{0x70004, 1, 5, L"A"});
    group->MoveStepUp(0);
    group->ClearSteps();
    EXPECT_FALSE(Exists(path_));
}

TEST_F(MacroLibraryTest, ResetRestoresDefaultsKeepsThePathAndWritesNothing) {
    AddNamedGroups({L"a", L"b"});
    library_.type = 3;
    library_.repeat = 9;
    library_.delay = 77;
    library_.mode = 2;
    library_.media = 4;
    library_.function = 5;
    library_.skcode = 0x70004;
    library_.group = 1;
    library_.playValue = 6;
    library_.play = 7;
    library_.recording = 1;
    ASSERT_TRUE(library_.Save());
    const std::string before = ReadAll(path_);

    // Reset sets every field to 0 except repeat, which becomes 1, and delay, which becomes 10. It
    // drops the groups and keeps the path, but writes nothing until the next Save.
    library_.Reset();

    EXPECT_EQ(library_.GroupCount(), 0);
    for (int32_t field :
         {library_.type, library_.mode, library_.media, library_.function, library_.skcode,
          library_.group, library_.playValue, library_.play, library_.recording}) {
        EXPECT_EQ(field, 0);
    }
    EXPECT_EQ(library_.repeat, 1);
    EXPECT_EQ(library_.delay, 10);
    EXPECT_EQ(library_.Path(), path_);
    EXPECT_EQ(ReadAll(path_), before);
    ASSERT_TRUE(library_.Save());
    EXPECT_NE(ReadAll(path_), before);
}

TEST_F(MacroLibraryTest, InstanceIsOneObject) {
    EXPECT_EQ(&MacroLibrary::Instance(), &MacroLibrary::Instance());
    // The 10 characters compared are "/macro.xml".
    EXPECT_EQ(MacroLibrary::DefaultPath().substr(MacroLibrary::DefaultPath().size() - 10),
              L"/macro.xml");
}

}  // namespace
