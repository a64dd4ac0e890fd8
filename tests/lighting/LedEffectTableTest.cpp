/*
 * Tests LedEffectTable: reading the effect file into 22 slots and a current selection, how read
 * values are clamped and defaulted, keeping an unreadable file aside before writing the defaults,
 * saving, and slot lookup by index or by -1 for the current slot. Files are written into the
 * per-test folder and read back as text, so many tests compare the exact bytes the table writes
 * against kDefaultFile or ExpectedFile. Each parameterised load case checks the slots and
 * selection read, and also that loading a readable file leaves it byte for byte as it was.
 */
#include "lighting/LedEffectTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <map>
#include <string>

#include "fakes/TempFolder.h"
#include "fakes/TraceCapture.h"
#include "platform/AtomicFile.h"

namespace {

using fakes::ReadText;
using fakes::WriteText;

// Builds one item element; the direction attribute is spelled "deriction", as in the files the
// table itself writes.
std::string Item(int speed, int brightness, int direction, int selection) {
    return "<item speed=\"" + std::to_string(speed) + "\" brightness=\"" +
           std::to_string(brightness) + "\" deriction=\"" + std::to_string(direction) +
           "\" selection=\"" + std::to_string(selection) + "\"/>";
}

// `count` items whose values identify their position: speed i%3, brightness i%6.
std::string NumberedItems(int count) {
    std::string items;
    for (int i = 0; i < count; ++i) {
        // Direction i%2 and selection 1+i%2 match Numbered(i), so a loaded slot i should equal
        // Numbered(i).
        items += Item(i % 3, i % 6, i % 2, 1 + i % 2);
    }
    return items;
}

// Fields are in the slot's order, brightness first and speed second, the reverse of the attribute
// order in Item.
EffectSlot Numbered(int i) {
    return {static_cast<uint8_t>(i % 6), static_cast<uint8_t>(i % 3), static_cast<uint8_t>(i % 2),
            static_cast<uint8_t>(1 + i % 2)};
}

// Reproduces the table's save layout: an XML declaration, the effect element with sel, one
// tab-indented item per slot with a space before "/>", and a trailing newline; slotAt supplies the
// slot for each index.
std::string ExpectedFile(int current, const std::function<EffectSlot(int)>& slotAt) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<effect sel=\"" + std::to_string(current) + "\">\n";
    for (int i = 0; i < LedEffectTable::kSlotCount; ++i) {
        const EffectSlot s = slotAt(i);
        text += "\t<item speed=\"" + std::to_string(s.speed) + "\" brightness=\"" +
                std::to_string(s.brightness) + "\" deriction=\"" + std::to_string(s.direction) +
                "\" selection=\"" + std::to_string(s.selection) + "\" />\n";
    }
    return text + "</effect>\n";
}

// Written out in full: the file every installation starts with.
const std::string kDefaultFile = R"(<?xml version="1.0"?>
<effect sel="0">
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
	<item speed="2" brightness="5" deriction="0" selection="0" />
</effect>
)";

class LedEffectTableTest : public fakes::TempFolderTest {};

TEST_F(LedEffectTableTest, StartsZeroFilled) {
    LedEffectTable table;
    EXPECT_EQ(table.current(), 0);
    EXPECT_TRUE(table.path().empty());
    for (int i = 0; i < LedEffectTable::kSlotCount; ++i) {
        EXPECT_EQ(table.slot(i), EffectSlot{});
    }
}

// The file the table itself writes for its defaults is both the literal file and what the
// expectation builder makes of the default slot, so the builder is held to the real layout.
TEST_F(LedEffectTableTest, WrittenDefaultsAreTheLiteralFileAndTheBuiltExpectation) {
    const std::wstring path = PathOf("ledeffect.xml");
    // A selection of 3 and varied slots make resetDefaults overwrite real values rather than write
    // into an empty table.
    WriteText(path, "<effect sel=\"3\">" + NumberedItems(22) + "</effect>");
    LedEffectTable table;
    ASSERT_TRUE(table.load(path));
    ASSERT_TRUE(table.resetDefaults());
    const auto written = ReadText(path);
    EXPECT_EQ(written, kDefaultFile);
    EXPECT_EQ(written, ExpectedFile(0, [](int) { return LedEffectTable::kDefaultSlot; }));
}

TEST_F(LedEffectTableTest, DefaultSlotIsTheFactoryValue) {
    // The four one-byte fields viewed as one 32-bit value; on a little-endian target the bytes 5,
    // 2, 0, 0 are brightness 5, speed 2, direction 0 and selection 0, as in kDefaultFile.
    EXPECT_EQ(std::bit_cast<uint32_t>(LedEffectTable::kDefaultSlot), 0x205u);
}

TEST_F(LedEffectTableTest, MissingFileWritesTheDefaultsByteForByte) {
    const std::wstring path = PathOf("ledeffect.xml");
    LedEffectTable table;
    // A missing file loads as false, yet the path is kept and the defaults are written there.
    EXPECT_FALSE(table.load(path));
    EXPECT_EQ(table.path(), path);
    EXPECT_EQ(table.current(), 0);
    EXPECT_EQ(table.slot(21), LedEffectTable::kDefaultSlot);
    EXPECT_EQ(ReadText(path), kDefaultFile);
}

// The damaged file is kept aside, and the load traced, before the defaults are written: a file
// damaged by a crash of another program, or edited by hand, may still hold the user's settings.
TEST_F(LedEffectTableTest, UnparsableFileIsKeptAsideAndReplacedByTheDefaults) {
    std::size_t count = 0;
    // Empty text, a cut-off element and plain text each fail to parse.
    for (const std::string text : {"", "<effect sel=\"3\"><item", "not xml at all"}) {
        SCOPED_TRACE(text);
        const std::wstring path = PathOf("ledeffect.xml");
        WriteText(path, text);
        LedEffectTable table;
        fakes::TraceCapture traces;
        EXPECT_FALSE(table.load(path));
        EXPECT_EQ(ReadText(path), kDefaultFile);
        const auto kept = fakes::EntriesStartingWith(dir_, "ledeffect.xml.damaged-");
        // The count grows by one each pass, so each damaged copy gets its own name even when the
        // passes fall within the same second.
        ASSERT_EQ(kept.size(), ++count);  // each kept beside the others, even within a second
        const auto lines = traces.Lines();
        ASSERT_EQ(lines.size(), 1u);
        const std::size_t at = lines[0].find("; kept as ");
        ASSERT_NE(at, std::string::npos) << lines[0];
        // The ten characters skipped are "; kept as "; the kept copy's path runs from there to the
        // next comma of the single trace line.
        const std::string keptAs = lines[0].substr(at + 10, lines[0].find(',', at) - at - 10);
        EXPECT_EQ(ReadText(keptAs), text);
    }
}

// A damaged file that cannot be moved aside (here its name would grow too long) is left as it
// is: the defaults are used, and nothing is written over it at the load. (A name of 240
// characters leaves room for a save's temporary name, but not for the damaged copy's.)
TEST_F(LedEffectTableTest, ADamagedFileThatCannotBeKeptAsideIsNotOverwritten) {
    // 236 letters plus ".xml" make the 240-character name the comment above speaks of.
    const std::wstring path = PathOf(std::string(236, 'e') + ".xml");
    WriteText(path, "<effect sel=\"3\"><item");
    LedEffectTable table;
    fakes::TraceCapture traces;
    EXPECT_FALSE(table.load(path));
    EXPECT_EQ(table.slot(21), LedEffectTable::kDefaultSlot);
    EXPECT_EQ(ReadText(path), "<effect sel=\"3\"><item");
    ASSERT_EQ(traces.Lines().size(), 1u);
    EXPECT_NE(traces.Lines()[0].find("nor moved aside"), std::string::npos) << traces.Lines()[0];
}

// One parameterised load: the file text, the selection expected after loading, and the expected
// value of each listed slot.
struct LoadCase {
    const char* name;
    std::string file;
    int32_t current;
    std::map<int, EffectSlot> slots;  // slots not listed stay zero
};

std::vector<LoadCase> LoadCases() {
    std::map<int, EffectSlot> numbered22;
    for (int i = 0; i < 22; ++i) {
        numbered22[i] = Numbered(i);
    }
    // Out-of-range values: speed 9 and brightness 200 clamp to 2 and 5, direction 3 reads as 0,
    // and a missing selection reads as 1. In the low-byte case 258, 260 and 257 keep 2, 4 and 1
    // before clamping. Comments and text between children take no slot, a selection of 22 (the
    // slot count), -1 or non-numbers becomes 0, "0x5" is not read as hex, and in the unsigned case
    // "-1" ends as brightness 5 and "-255" as speed 1.
    return {
        {"OutOfRangeValuesAreClamped",
         "<effect sel=\"3\"><item speed=\"9\" brightness=\"200\" deriction=\"3\"/></effect>",
         3,
         {{0, {5, 2, 0, 1}}}},
        {"ValuesKeepTheirLowByteBeforeClamping",
         "<effect>" + Item(258, 260, 257, 258) + "</effect>",
         0,
         {{0, {4, 2, 1, 2}}}},
        {"SelectionOutsideOneToTwoBecomesOne",
         "<effect>" + Item(0, 0, 0, 0) + Item(0, 0, 0, 3) + Item(1, 1, 1, 2) + "</effect>",
         0,
         {{0, {0, 0, 0, 1}}, {1, {0, 0, 0, 1}}, {2, {1, 1, 1, 2}}}},
        {"MissingAttributesReadAsZeroAndSelectionOne",
         "<effect sel=\"21\"><item/></effect>",
         21,
         {{0, {0, 0, 0, 1}}}},
        {"FewItemsLeaveTheOtherSlotsAlone",
         "<effect sel=\"4\">" + NumberedItems(5) + "</effect>",
         4,
         {{0, Numbered(0)},
          {1, Numbered(1)},
          {2, Numbered(2)},
          {3, Numbered(3)},
          {4, Numbered(4)}}},
        {"ItemsBeyondTheLastSlotAreIgnored", "<effect>" + NumberedItems(30) + "</effect>", 0,
         numbered22},
        {"ChildrenAreReadWhateverTheirNames",
         "<effect><a speed=\"1\"/><!-- skipped --><b brightness=\"3\"/>text<item/></effect>",
         0,
         {{0, {0, 1, 0, 1}}, {1, {3, 0, 0, 1}}, {2, {0, 0, 0, 1}}}},
        {"SelectionOfTheSlotCountBecomesZero", "<effect sel=\"22\"/>", 0, {}},
        {"NegativeSelectionBecomesZero", "<effect sel=\"-1\"/>", 0, {}},
        {"UnreadableSelectionBecomesZero", "<effect sel=\"left\"/>", 0, {}},
        {"NumbersAreUnsignedDecimalAsInTheOtherDataFiles",
         "<effect sel=\"0x5\"><item speed=\"0x2\" brightness=\"-1\" deriction=\" +1\" "
         "selection=\"2nd\"/><item speed=\"-255\" brightness=\"4294967299\"/></effect>",
         0,
         {{0, {5, 0, 1, 2}}, {1, {5, 1, 0, 1}}}},
        {"OnlyTheFirstEffectElementCounts",
         "<?xml version=\"1.0\"?><!-- c --><effect sel=\"2\">" + Item(1, 1, 1, 1) + "</effect>",
         2,
         {{0, {1, 1, 1, 1}}}},
    };
}

class LedEffectLoadTest : public fakes::TempFolderTest,
                          public ::testing::WithParamInterface<LoadCase> {};

// Load returns true for every case and never rewrites the file, even when it clamped or defaulted
// values.
TEST_P(LedEffectLoadTest, LoadsAndLeavesTheFileAsItWas) {
    const LoadCase& c = GetParam();
    const std::wstring path = PathOf("ledeffect.xml");
    WriteText(path, c.file);
    LedEffectTable table;
    EXPECT_TRUE(table.load(path));
    EXPECT_EQ(table.current(), c.current);
    for (int i = 0; i < LedEffectTable::kSlotCount; ++i) {
        const auto expected = c.slots.count(i) ? c.slots.at(i) : EffectSlot{};
        EXPECT_EQ(table.slot(i), expected) << "slot " << i;
    }
    EXPECT_EQ(ReadText(path), c.file);
}

// Each case is named by its name field, so the names must stay valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Files, LedEffectLoadTest, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The root element is "effects", not "effect", so no slot is read; the load still succeeds and
// resets only the selection, and the slot set before it survives.
TEST_F(LedEffectTableTest, FileWithoutEffectElementOnlyResetsTheSelection) {
    const std::wstring path = PathOf("ledeffect.xml");
    const std::string file = "<effects sel=\"5\">" + Item(1, 1, 1, 1) + "</effects>";
    WriteText(path, file);
    LedEffectTable table;
    table.setSlot(0, {3, 1, 1, 2});
    table.setCurrent(7);
    EXPECT_TRUE(table.load(path));
    EXPECT_EQ(table.current(), 0);
    EXPECT_EQ(table.slot(0), (EffectSlot{3, 1, 1, 2}));
    EXPECT_EQ(ReadText(path), file);
}

TEST_F(LedEffectTableTest, SaveThenLoadKeepsEveryValueTheLoaderKeeps) {
    const std::wstring path = PathOf("ledeffect.xml");
    LedEffectTable written;
    // Loading the missing file writes the defaults and sets the path, which the later setCurrent
    // needs in order to save.
    written.load(path);
    for (int i = 0; i < LedEffectTable::kSlotCount; ++i) {
        written.setSlot(i, Numbered(i + 1));
    }
    // setCurrent saves, and the file it writes already holds every slot changed by setSlot before
    // it.
    EXPECT_TRUE(written.setCurrent(17));
    // Numbered(i+1) keeps every value within the ranges the loader keeps (brightness to 5, speed
    // to 2, direction to 1, selection 1 or 2), so the round trip must match exactly.
    EXPECT_EQ(ReadText(path), ExpectedFile(17, [](int i) { return Numbered(i + 1); }));

    LedEffectTable read;
    EXPECT_TRUE(read.load(path));
    EXPECT_EQ(read.current(), 17);
    for (int i = 0; i < LedEffectTable::kSlotCount; ++i) {
        EXPECT_EQ(read.slot(i), Numbered(i + 1)) << "slot " << i;
    }
}

TEST_F(LedEffectTableTest, SlotLookupResolvesMinusOneToCurrent) {
    LedEffectTable table;
    table.setSlot(4, {1, 2, 1, 2});
    table.setCurrent(4);
    // Index -1 resolves to the current slot, 4, for both reading and writing.
    EXPECT_EQ(table.slot(-1), (EffectSlot{1, 2, 1, 2}));
    EXPECT_TRUE(table.setSlot(-1, {0, 1, 0, 1}));
    EXPECT_EQ(table.slot(4), (EffectSlot{0, 1, 0, 1}));
    for (int32_t index : {-2, 22, 1000, INT32_MIN}) {
        EXPECT_EQ(table.slot(index), std::nullopt) << index;
        EXPECT_FALSE(table.setSlot(index, {})) << index;
    }
    // With the selection itself out of range, -1 resolves to nothing and the write is refused.
    for (int32_t current : {-1, 22}) {
        table.setCurrent(current);
        EXPECT_EQ(table.slot(-1), std::nullopt) << current;
        EXPECT_FALSE(table.setSlot(-1, {})) << current;
    }
}

TEST_F(LedEffectTableTest, ResetDefaultsRestoresEverySlotAndSaves) {
    const std::wstring path = PathOf("ledeffect.xml");
    WriteText(path, "<effect sel=\"9\">" + NumberedItems(22) + "</effect>");
    LedEffectTable table;
    table.load(path);
    EXPECT_TRUE(table.resetDefaults());
    EXPECT_EQ(table.current(), 0);
    EXPECT_EQ(table.slot(9), LedEffectTable::kDefaultSlot);
    EXPECT_EQ(ReadText(path), kDefaultFile);
}

TEST_F(LedEffectTableTest, InterruptedSaveKeepsThePreviousFileAndTheChangeInMemory) {
    const std::wstring path = PathOf("ledeffect.xml");
    LedEffectTable table;
    table.load(path);
    // From here the table's saves fail, so both setCurrent and save report false.
    platform::SetWriteFaultForTesting(40);
    table.setSlot(3, {0, 0, 1, 2});
    EXPECT_FALSE(table.setCurrent(3));
    EXPECT_FALSE(table.save());
    EXPECT_EQ(ReadText(path), kDefaultFile);
    // Only ledeffect.xml is left in the folder, so a failed save leaves no extra file behind.
    EXPECT_EQ(FileCount(), 1u);
    // The failed save does not undo the in-memory selection or slot change.
    EXPECT_EQ(table.current(), 3);
    EXPECT_EQ(table.slot(3), (EffectSlot{0, 0, 1, 2}));
}

TEST_F(LedEffectTableTest, SaveBeforeLoadWritesNothing) {
    LedEffectTable table;
    // Before any load the table has no path, so save and the saving setCurrent both fail and
    // nothing is created.
    EXPECT_FALSE(table.save());
    EXPECT_FALSE(table.setCurrent(1));
    EXPECT_EQ(FileCount(), 0u);
}

TEST_F(LedEffectTableTest, DefaultPathIsInTheDataFolder) {
    const std::filesystem::path data = dir_ / "data";
    std::filesystem::create_directory(data);
    platform::SetDataFolderForTesting(data.wstring());
    EXPECT_EQ(LedEffectTable::DefaultPath(), (data / "ledeffect.xml").wstring());
    LedEffectTable table;
    // Load with no argument uses DefaultPath; the file is missing there, so it returns false and
    // writes the defaults into the data folder, not into the test folder's root.
    EXPECT_FALSE(table.load());
    EXPECT_EQ(ReadText(data / "ledeffect.xml"), kDefaultFile);
    EXPECT_FALSE(fakes::Exists(PathOf("ledeffect.xml")));
}

TEST_F(LedEffectTableTest, InstanceIsOneObject) {
    // Each Instance call returns the same object.
    EXPECT_EQ(&LedEffectTable::Instance(), &LedEffectTable::Instance());
}

}  // namespace
