/*
 * Tests the side-light table: twelve slots, a selected slot, and the XML file they are loaded from
 * and saved to. Loading a missing or unparsable file fills in the default levels and writes the
 * default file, while a readable file is only read and stays exactly as it was. A slot keeps its
 * level in the high four bits of its first byte, beside reserved bits that loading and setLevel
 * preserve. Calls that save, such as setCurrent, go through the atomic writer, whose fault
 * injection simulates an interrupted save.
 */
#include "lighting/SideLightTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/TempFolder.h"
#include "platform/AtomicFile.h"

namespace {

using fakes::ReadText;
using fakes::WriteText;

// Builds item elements in a compact hand-written form, without the tab and spacing the table
// itself writes.
std::string Items(const std::vector<int>& levels) {
    std::string items;
    for (int level : levels) {
        items += "<item brightness=\"" + std::to_string(level) + "\"/>";
    }
    return items;
}

// Builds the exact text the table writes: a declaration, a root carrying the selection, and one
// tab-indented item per level with a space before the slash, each line ending in a newline.
std::string ExpectedFile(int current, const std::vector<int>& levels) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<effect sel=\"" + std::to_string(current) + "\">\n";
    for (int level : levels) {
        text += "\t<item brightness=\"" + std::to_string(level) + "\" />\n";
    }
    return text + "</effect>\n";
}

// Written out in full: the file every installation starts with.
const std::string kDefaultFile = R"(<?xml version="1.0"?>
<effect sel="0">
	<item brightness="4" />
	<item brightness="4" />
	<item brightness="4" />
	<item brightness="7" />
	<item brightness="7" />
	<item brightness="7" />
	<item brightness="7" />
	<item brightness="7" />
	<item brightness="7" />
	<item brightness="7" />
	<item brightness="7" />
	<item brightness="7" />
</effect>
)";

// The levels that kDefaultFile holds, slot by slot.
const std::vector<int> kDefaultLevels{4, 4, 4, 7, 7, 7, 7, 7, 7, 7, 7, 7};

// Dereferences the optional from slot() on the assumption that every index below kSlotCount yields
// a slot.
std::vector<int> LevelsOf(const SideLightTable& table) {
    std::vector<int> levels;
    for (int i = 0; i < SideLightTable::kSlotCount; ++i) {
        levels.push_back(table.slot(i)->level());
    }
    return levels;
}

class SideLightTableTest : public fakes::TempFolderTest {};

TEST_F(SideLightTableTest, MissingFileWritesTheDefaultsByteForByte) {
    const std::wstring path = PathOf("sidemodel.xml");
    SideLightTable table;
    // A new table starts with all twelve levels at zero, so it is the failed load that brings in
    // the defaults.
    EXPECT_EQ(LevelsOf(table), std::vector<int>(12, 0));
    EXPECT_FALSE(table.load(path));
    EXPECT_EQ(table.path(), path);
    EXPECT_EQ(table.current(), 0);
    EXPECT_EQ(LevelsOf(table), kDefaultLevels);
    EXPECT_EQ(ReadText(path), kDefaultFile);
}

// The file the table itself writes for its defaults is both the literal file and what the
// expectation builder makes of the default levels, so the builder is held to the real layout.
TEST_F(SideLightTableTest, WrittenDefaultsAreTheLiteralFileAndTheBuiltExpectation) {
    const std::wstring path = PathOf("sidemodel.xml");
    WriteText(path,
              "<effect sel=\"5\">" + Items({1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5}) + "</effect>");
    SideLightTable table;
    ASSERT_TRUE(table.load(path));
    ASSERT_TRUE(table.resetDefaults());
    const auto written = ReadText(path);
    EXPECT_EQ(written, kDefaultFile);
    EXPECT_EQ(written, ExpectedFile(0, kDefaultLevels));
}

// The damaged text lacks the closing item tag. Its copy is kept under a name that begins with the
// file name and ".damaged-", so exactly one such entry is expected beside the newly written
// defaults.
TEST_F(SideLightTableTest, UnparsableFileIsKeptAsideAndReplacedByTheDefaults) {
    const std::wstring path = PathOf("sidemodel.xml");
    const std::string damaged = "<effect sel=\"1\"><item brightness=\"2\"></effect>";
    WriteText(path, damaged);
    SideLightTable table;
    EXPECT_FALSE(table.load(path));
    EXPECT_EQ(LevelsOf(table), kDefaultLevels);
    EXPECT_EQ(ReadText(path), kDefaultFile);
    const auto kept = fakes::EntriesStartingWith(dir_, "sidemodel.xml.damaged-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadText(kept[0]), damaged);
}

struct SideLoadCase {
    const char* name;
    std::string file;
    int32_t current;
    std::vector<int> levels;
};

// Each case loads its file into a fresh table. In the first case, a level keeps its low four bits
// and becomes zero when those exceed 7: 9 gives 0, 23 (0x17) gives 7, and 256 (0x100) gives 0. In
// the last case, numbers are read as unsigned decimal up to the first non-digit, after optional
// leading space and sign. So "0x6" reads as 0, " +5th" as 5, and "-9" wraps to a value whose low
// four bits are 7. A selection of "0x3" reads as 0.
std::vector<SideLoadCase> SideLoadCases() {
    return {
        {"LevelsKeepTheirLowNibbleAndAboveSevenBecomeZero",
         "<effect sel=\"11\">" + Items({9, 23, 6, 7, 8, 15, 16, 0, 256, 1, 2, 3}) + "</effect>",
         11,
         {0, 7, 6, 7, 0, 0, 0, 0, 0, 1, 2, 3}},
        {"FewItemsLeaveTheOtherSlotsAlone",
         "<effect sel=\"2\">" + Items({1, 2, 3}) + "</effect>",
         2,
         {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ItemsBeyondTheLastSlotAreIgnored",
         "<effect>" + Items({1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 7}) + "</effect>",
         0,
         {1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5}},
        {"ChildrenAreReadWhateverTheirNamesAndMissingLevelIsZero",
         "<effect><mode brightness=\"5\"/><!-- c --><item speed=\"3\"/></effect>",
         0,
         {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"SelectionOfTheSlotCountBecomesZero", "<effect sel=\"12\"/>", 0, std::vector<int>(12, 0)},
        {"NegativeSelectionBecomesZero", "<effect sel=\"-1\"/>", 0, std::vector<int>(12, 0)},
        {"NumbersAreUnsignedDecimalAsInTheOtherDataFiles",
         "<effect sel=\"0x3\"><item brightness=\"-9\"/><item brightness=\"0x6\"/>"
         "<item brightness=\" +5th\"/></effect>",
         0,
         {7, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
}

class SideLightLoadTest : public fakes::TempFolderTest,
                          public ::testing::WithParamInterface<SideLoadCase> {};

// A successful load never rewrites the file, whatever it corrected in memory.
TEST_P(SideLightLoadTest, LoadsAndLeavesTheFileAsItWas) {
    const SideLoadCase& c = GetParam();
    const std::wstring path = PathOf("sidemodel.xml");
    WriteText(path, c.file);
    SideLightTable table;
    EXPECT_TRUE(table.load(path));
    EXPECT_EQ(table.current(), c.current);
    EXPECT_EQ(LevelsOf(table), c.levels);
    EXPECT_EQ(ReadText(path), c.file);
}

INSTANTIATE_TEST_SUITE_P(Files, SideLightLoadTest, ::testing::ValuesIn(SideLoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// When the root is not named effect, load still succeeds and resets the selection to 0. It leaves
// the slots untouched, so the level 3 set beforehand survives.
TEST_F(SideLightTableTest, FileWithoutEffectElementOnlyResetsTheSelection) {
    const std::wstring path = PathOf("sidemodel.xml");
    const std::string file = "<side sel=\"5\">" + Items({1}) + "</side>";
    WriteText(path, file);
    SideLightTable table;
    table.setSlot(0, {0x30, 0});
    table.setCurrent(6);
    EXPECT_TRUE(table.load(path));
    EXPECT_EQ(table.current(), 0);
    EXPECT_EQ(table.slot(0)->level(), 3);
    EXPECT_EQ(ReadText(path), file);
}

// Only the level bits change: 0x7A with a loaded level of 6 becomes 0x6A, and the second byte 0xC5
// stays as it was.
TEST_F(SideLightTableTest, LoadKeepsTheReservedBits) {
    const std::wstring path = PathOf("sidemodel.xml");
    WriteText(path, "<effect>" + Items({6}) + "</effect>");
    SideLightTable table;
    table.setSlot(0, {0x7A, 0xC5});
    table.load(path);
    EXPECT_EQ(table.slot(0), (SideSlot{0x6A, 0xC5}));
}

// Reset sets each level and keeps the low four bits of the first byte, so 0x1F becomes 0x4F. In
// the second byte it keeps the high four bits and sets the low four to 1, so 0xFE becomes 0xF1 and
// 0x00 becomes 0x01.
TEST_F(SideLightTableTest, ResetDefaultsSetsLevelsAndTheReservedBitsAsDocumented) {
    const std::wstring path = PathOf("sidemodel.xml");
    SideLightTable table;
    table.load(path);
    table.setSlot(1, {0x1F, 0xFE});
    table.setSlot(5, {0x05, 0x00});
    table.setCurrent(5);
    EXPECT_TRUE(table.resetDefaults());
    EXPECT_EQ(table.slot(1), (SideSlot{0x4F, 0xF1}));
    EXPECT_EQ(table.slot(5), (SideSlot{0x75, 0x01}));
    EXPECT_EQ(table.current(), 0);
    EXPECT_EQ(ReadText(path), kDefaultFile);
}

// setLevel uses only the low four bits of its argument, so 0x15 stores level 5 in the high four
// bits while the reserved 0xC stays.
TEST_F(SideLightTableTest, SetLevelKeepsTheReservedNibble) {
    SideSlot slot{0x3C, 0x80};
    slot.setLevel(0x15);
    EXPECT_EQ(slot, (SideSlot{0x5C, 0x80}));
}

// The file is checked after setCurrent, which saves. The second table then reads back every level
// and the selection 11.
TEST_F(SideLightTableTest, SaveThenLoadKeepsEveryLevelAndTheSelection) {
    const std::wstring path = PathOf("sidemodel.xml");
    const std::vector<int> levels{0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3};
    SideLightTable written;
    written.load(path);
    for (int i = 0; i < SideLightTable::kSlotCount; ++i) {
        SideSlot slot = *written.slot(i);
        slot.setLevel(static_cast<uint8_t>(levels[i]));
        written.setSlot(i, slot);
    }
    EXPECT_TRUE(written.setCurrent(11));
    EXPECT_EQ(ReadText(path), ExpectedFile(11, levels));

    SideLightTable read;
    EXPECT_TRUE(read.load(path));
    EXPECT_EQ(read.current(), 11);
    EXPECT_EQ(LevelsOf(read), levels);
}

// Index -1 stands for the current selection. Other negative values and indexes of 12 and above
// give no slot, and setSlot rejects them. Once the selection is itself -1, index -1 resolves to
// nothing.
TEST_F(SideLightTableTest, SlotLookupResolvesMinusOneToCurrent) {
    SideLightTable table;
    table.setSlot(5, {0x70, 0});
    table.setCurrent(5);
    EXPECT_EQ(table.slot(-1)->level(), 7);
    for (int32_t index : {-2, 12, INT32_MAX}) {
        EXPECT_EQ(table.slot(index), std::nullopt) << index;
        EXPECT_FALSE(table.setSlot(index, {})) << index;
    }
    table.setCurrent(-1);
    EXPECT_EQ(table.slot(-1), std::nullopt);
}

// The fault cuts the write after 30 bytes. setCurrent reports the failed save but keeps 8 in
// memory, the old file is intact, and no temporary is left beside it.
TEST_F(SideLightTableTest, InterruptedSaveKeepsThePreviousFileAndTheChangeInMemory) {
    const std::wstring path = PathOf("sidemodel.xml");
    SideLightTable table;
    table.load(path);
    platform::SetWriteFaultForTesting(30);
    EXPECT_FALSE(table.setCurrent(8));
    EXPECT_EQ(table.current(), 8);
    EXPECT_EQ(ReadText(path), kDefaultFile);
    EXPECT_EQ(FileCount(), 1u);
}

// The path is built from the data-folder override, and Instance returns the same object on every
// call.
TEST_F(SideLightTableTest, DefaultPathIsInTheDataFolder) {
    platform::SetDataFolderForTesting((dir_ / "data").wstring());
    EXPECT_EQ(SideLightTable::DefaultPath(), (dir_ / "data" / "sidemodel.xml").wstring());
    EXPECT_EQ(&SideLightTable::Instance(), &SideLightTable::Instance());
}

}  // namespace
