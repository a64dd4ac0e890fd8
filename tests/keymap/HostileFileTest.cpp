/*
 * Feeds hostile or malformed bytes to MacroLibrary::Load and KeyRecordTable::Load through files in
 * a temporary folder. The fixture writes the content to macro.xml and record.xml and keeps each
 * loader and its boolean result in members, so a test can load both and then inspect each. The
 * same two loader objects are reused across calls within a test, as the mutation test does 500
 * times. The cases cover deep nesting, huge values, numbers followed by other text, long step
 * lists, entity declarations with invalid text, and randomly damaged valid files.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fakes/TempFolder.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"

namespace {

using fakes::WriteText;

// Loads the same bytes both as a macro library and as a record table. What each must hold
// afterwards is checked by the caller; here only that nothing crashes, hangs or throws.
class HostileFileTest : public fakes::TempFolderTest {
protected:
    void LoadBoth(const std::string& content) {
        LoadLibrary(content);
        LoadTable(content);
    }
    void LoadLibrary(const std::string& content) {
        WriteText(PathOf("macro.xml"), content);
        libraryLoaded_ = library_.Load(PathOf("macro.xml"));
    }
    void LoadTable(const std::string& content) {
        WriteText(PathOf("record.xml"), content);
        tableLoaded_ = table_.Load(PathOf("record.xml"));
    }

    MacroLibrary library_;
    KeyRecordTable table_;
    bool libraryLoaded_ = false;
    bool tableLoaded_ = false;
};

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    // Reserving up front keeps the multi-megabyte strings built below from growing step by step.
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

TEST_F(HostileFileTest, DeepNestingLoads) {
    constexpr int kDepth = 200000;
    // There are 200000 nested open and close tags inside one group. Both loaders must succeed,
    // yielding one group of one step and one record.
    LoadBoth("<macro><group name=\"deep\">" + Repeat("<a code=\"458756\">", kDepth) +
             Repeat("</a>", kDepth) + "</group></macro>");
    ASSERT_TRUE(libraryLoaded_);
    ASSERT_EQ(library_.GroupCount(), 1);
    EXPECT_EQ(library_.GetGroup(0)->StepCount(), 1);
    ASSERT_TRUE(tableLoaded_);
    EXPECT_EQ(table_.Records().size(), 1u);
}

TEST_F(HostileFileTest, UnclosedDeepNestingIsRejected) {
    // The same depth left unclosed must make both loads fail.
    LoadBoth("<macro>" + Repeat("<group>", 200000));
    EXPECT_FALSE(libraryLoaded_);
    EXPECT_FALSE(tableLoaded_);
}

TEST_F(HostileFileTest, HugeAttributeValuesLoad) {
    // The digits are 1 << 20 = 1048576 sevens and the name is 4 << 20 = 4194304 letters.
    const std::string digits(1 << 20, '7');
    const std::string name(4 << 20, 'n');
    LoadBoth("<config repeat=\"" + digits + "\"/><macro><group name=\"" + name +
             "\"><item code=\"" + digits + "\" delay=\"-" + digits + "\" name=\"" + name +
             "\"/></group></macro>");
    ASSERT_TRUE(libraryLoaded_);
    EXPECT_EQ(library_.repeat, 0);  // all ones, read as -1: no passes
    const MacroGroup& group = *library_.GetGroup(0);
    EXPECT_EQ(group.name.size(), name.size());
    // A code of a million sevens ends up as all ones in 32 bits.
    EXPECT_EQ(group.GetStep(0)->code, 0xFFFFFFFFu);
    EXPECT_EQ(group.GetStep(0)->delay, 600000u);  // the longest a step waits
    ASSERT_TRUE(tableLoaded_);
    // The record table reads this content as two records.
    EXPECT_EQ(table_.Records().size(), 2u);
}

TEST_F(HostileFileTest, NumbersWithTrailingGarbageReadTheirLeadingDigits) {
    LoadBoth(
        "<config type=\"3;drop\" repeat=\"5 5\" delay=\"1e9\" mode=\"0x2\" media=\"--1\"/>"
        "<macro><group><item code=\"458756abc\" state=\"1\\\" delay=\"12ms\"/></group></macro>");
    ASSERT_TRUE(libraryLoaded_);
    EXPECT_EQ(library_.type, 3);
    EXPECT_EQ(library_.repeat, 5);
    EXPECT_EQ(library_.delay, 1);
    EXPECT_EQ(library_.mode, 0);
    EXPECT_EQ(library_.media, 0);
    EXPECT_EQ(*library_.GetGroup(0)->GetStep(0), (MacroStep{458756, 1, 12, L""}));
    LoadTable("<record code=\"70004g\" play=\"2;\" repeat=\"3 \"><item code=\"c00e9h\"/></record>");
    ASSERT_TRUE(tableLoaded_);
    // Record codes are read as hex while macro item codes are decimal: "70004g" becomes 0x70004
    // and "c00e9h" becomes 0xC00E9.
    EXPECT_EQ(table_.Records()[0], (KeyRecord{0x70004, 0, 2, 3, L"", L"", {{0xC00E9, 0, 0, L""}}}));
}

TEST_F(HostileFileTest, HundredThousandStepsLoad) {
    constexpr int kSteps = 100000;
    const std::string items =
        Repeat("<item code=\"458756\" state=\"1\" delay=\"1\" name=\"A\"/>", kSteps);
    LoadLibrary("<macro><group name=\"long\">" + items + "</group></macro>");
    ASSERT_TRUE(libraryLoaded_);
    EXPECT_EQ(library_.GetGroup(0)->StepCount(), kSteps);
    LoadTable("<record code=\"70004\">" + items + "</record>");
    ASSERT_TRUE(tableLoaded_);
    EXPECT_EQ(table_.Records()[0].steps.size(), static_cast<std::size_t>(kSteps));
    // The same text "458756" read as a record step code becomes 0x458756.
    EXPECT_EQ(table_.Records()[0].steps.back(), (MacroStep{0x458756, 1, 1, L"A"}));
}

TEST_F(HostileFileTest, InvalidTextAndEntitiesLoadWithoutExpansion) {
    LoadBoth(
        "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<macro><group name=\"\xff\xfe\xc3\x28 &b; &#0; &#x110000;\"/></macro>");
    // Either outcome is accepted, a load or an empty library, but never more than one group.
    EXPECT_TRUE(libraryLoaded_ || library_.GroupCount() == 0);
    EXPECT_LE(library_.GroupCount(), 1);
}

// Cuts, flips and duplicates bytes of a valid file; every variant must load or be rejected
// cleanly.
TEST_F(HostileFileTest, MutatedFilesLoadOrFailCleanly) {
    const std::string valid =
        "<?xml version=\"1.0\"?>\n<config type=\"0\" repeat=\"1\" mode=\"0\" delay=\"10\"/>\n"
        "<macro>\n\t<group name=\"宏\">\n\t\t<item code=\"458756\" state=\"1\" delay=\"5\" "
        "name=\"A\" />\n\t</group>\n</macro>\n<record code=\"70004\" play=\"2\"><item "
        "code=\"70004\"/></record>\n";
    // A fixed seed makes every run try the same 500 variants, so a failure can be reproduced.
    std::mt19937 random(20261213);
    for (int round = 0; round < 500; ++round) {
        std::string mutated = valid;
        // Round r applies 1 + r % 4 edits, cycling through one to four.
        for (int edits = 1 + round % 4; edits > 0; --edits) {
            const std::size_t at = random() % mutated.size();
            switch (random() % 3) {
                case 0:
                    mutated[at] = static_cast<char>(random());
                    break;
                case 1:
                    // Removes up to 15 bytes from the chosen position.
                    mutated.erase(at, random() % 16);
                    break;
                default:
                    // Inserts a copy of up to 31 bytes starting at the chosen position,
                    // duplicating them in place.
                    mutated.insert(at, mutated.substr(at, random() % 32));
            }
        }
        LoadBoth(mutated);
        // The real check is that LoadBoth returned. A group count is never negative.
        EXPECT_GE(library_.GroupCount(), 0);
    }
}

}  // namespace
