/*
 * Checks that groups written by ExportMacroGroups come back unchanged from ReadMacroGroups, that
 * AppendGroups gives a clashing name the next free numbered suffix and saves, and that bad files
 * are refused with a reason. The fixture loads the library from macro.xml in the per-test folder
 * and appends two groups, so "Combo" and "Combo (2)" are both taken before each test begins.
 * Groups() copies the library's groups out in order for comparison. The refusal test compares
 * macro.xml and the group count before and after, which shows that reading never touches the
 * library.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/TempFolder.h"
#include "keymap/MacroLibrary.h"
#include "keymap/MacroTransfer.h"

namespace {

using keymap::ImportError;

class MacroTransferTest : public fakes::TempFolderTest {
protected:
    void SetUp() override {
        fakes::TempFolderTest::SetUp();
        library_.Load(PathOf("macro.xml"));
        // Taking both "Combo" and "Combo (2)" here forces the next clashing "Combo" to become
        // "Combo (3)" rather than "Combo (2)".
        library_.AppendGroups({MacroGroup{L"Combo", {MacroStep{0x70004, 1, 120, L"A"}}},
                               MacroGroup{L"Combo (2)", {}}});
    }

    // Dereferences GetGroup for each index below GroupCount, so the copy keeps the library's
    // order.
    std::vector<MacroGroup> Groups() const {
        std::vector<MacroGroup> groups;
        for (int32_t i = 0; i < library_.GroupCount(); ++i) {
            groups.push_back(*library_.GetGroup(i));
        }
        return groups;
    }

    MacroLibrary library_;
};

TEST_F(MacroTransferTest, ExportedGroupsComeBackAsTheyWere) {
    // Names with quotes, angle brackets, an ampersand and non-ASCII text, plus an empty name with
    // no steps, must all survive the write and the read unchanged.
    const std::vector<MacroGroup> groups{
        MacroGroup{L"游戏 \"<quick>\" & go",
                   {MacroStep{0x70004, 1, 0, L"A"}, MacroStep{0xC00E9, 0, 600000, L"Vol"}}},
        MacroGroup{L"", {}},
    };
    ASSERT_TRUE(keymap::ExportMacroGroups(groups, PathOf("out.xml")));
    const keymap::ImportedGroups back = keymap::ReadMacroGroups(PathOf("out.xml"));
    EXPECT_EQ(back.error, ImportError::kNone);
    EXPECT_EQ(back.groups, groups);
    // The library's own file is an export too.
    EXPECT_EQ(keymap::ReadMacroGroups(PathOf("macro.xml")).groups, Groups());
}

TEST_F(MacroTransferTest, ImportedGroupsGoBesideTheOthersWithFreeNames) {
    ASSERT_TRUE(library_.AppendGroups(
        {MacroGroup{L"Combo", {MacroStep{0x70005, 1, 5, L"B"}}}, MacroGroup{L"New", {}}}));
    const std::vector<MacroGroup> groups = Groups();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].name, L"Combo");
    EXPECT_EQ(groups[1].name, L"Combo (2)");
    EXPECT_EQ(groups[2].name, L"Combo (3)");
    EXPECT_EQ(groups[2].steps, (std::vector<MacroStep>{MacroStep{0x70005, 1, 5, L"B"}}));
    EXPECT_EQ(groups[3].name, L"New");
    // A fresh library loading the same file sees four groups, so AppendGroups saved on its own,
    // with no separate save call.
    MacroLibrary reloaded;
    reloaded.Load(PathOf("macro.xml"));
    EXPECT_EQ(reloaded.GroupCount(), 4);
}

TEST_F(MacroTransferTest, ADamagedOrForeignFileIsRefusedWithItsReason) {
    const struct {
        const char* content;
        ImportError expected;
    } cases[] = {
        {"<macro><group name=\"A\"><item code=\"1\" state=\"1\" delay=\"0\"/>",
         ImportError::kDamaged},
        {"\x89PNG\r\n\x1a\n", ImportError::kDamaged},
        {"<effect sel=\"0\"><item speed=\"1\"/></effect>", ImportError::kForeign},
        {"<record code=\"7003e\" play=\"1\"/>", ImportError::kForeign},
        {"<macro><record code=\"1\"/></macro>", ImportError::kForeign},
        {"<macro><group name=\"A\"><item code=\"x\" state=\"1\" delay=\"0\"/></group></macro>",
         ImportError::kForeign},
        {"<macro><group name=\"A\"><item code=\"1\" state=\"1\"/></group></macro>",
         ImportError::kForeign},
        {"<macro><group><item code=\"1\" state=\"1\" delay=\"0\"/></group></macro>",
         ImportError::kForeign},
        {"<config type=\"0\"/><macro/>", ImportError::kEmpty},
    };
    // Kept so that the end of the test can show no refused read rewrote the library's file.
    const std::string before = *fakes::ReadText(dir_ / "macro.xml");
    for (const auto& each : cases) {
        fakes::WriteText(dir_ / "in.xml", each.content);
        const keymap::ImportedGroups read = keymap::ReadMacroGroups(PathOf("in.xml"));
        EXPECT_EQ(read.error, each.expected) << each.content;
        EXPECT_TRUE(read.groups.empty()) << each.content;
        // Every error, kUnreadable included, must have a non-empty text to show the user.
        EXPECT_NE(std::string(keymap::ImportErrorText(read.error)), "");
    }
    // A file that does not exist is reported as unreadable, not as damaged or empty.
    EXPECT_EQ(keymap::ReadMacroGroups(PathOf("missing.xml")).error, ImportError::kUnreadable);
    EXPECT_EQ(*fakes::ReadText(dir_ / "macro.xml"), before);
    EXPECT_EQ(library_.GroupCount(), 2);
}

}  // namespace
