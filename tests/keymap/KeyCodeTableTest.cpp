/*
 * Checks KeyCodeTable, which maps a page and usage pair, or a code packed from them by
 * MakeKeyCode, to a named row. The parameterized cases require both lookup forms to give the same
 * name, with an empty name for anything unlisted. The other tests pin the shared fallback row, the
 * row count, the block boundaries and the ascending usages of the keyboard block.
 */
#include "keymap/KeyCodeTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

struct FindCase {
    uint16_t page;
    uint16_t usage;
    std::wstring_view name;
};

class KeyCodeFindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(KeyCodeFindTest, FindsByCodeAndByPageAndUsage) {
    const FindCase& c = GetParam();
    EXPECT_EQ(KeyCodeTable::Find(MakeKeyCode(c.page, c.usage)).name, c.name);
    EXPECT_EQ(KeyCodeTable::Find(c.page, c.usage).name, c.name);
}

// Names need not be unique: "Volume Up" sits on page 0x0C and on page 0x07, so lookup must match
// the page as well as the usage. Names compare exactly, the trailing space of "Keypad , "
// included.
INSTANTIATE_TEST_SUITE_P(
    ListedAndUnlisted, KeyCodeFindTest,
    ::testing::Values(
        FindCase{0x07, 0x04, L"A"}, FindCase{0x0C, 0xE9, L"Volume Up"},
        FindCase{0x07, 0x80, L"Volume Up"}, FindCase{0x07, 0x22, L"5"},
        FindCase{0x01, 0x01, L"Mouse Left"}, FindCase{0x01, 0x05, L"Mouse Right Side"},
        FindCase{0x01, 0x81, L"System Power"}, FindCase{0x07, 0x00, L"No Event"},
        FindCase{0x07, 0x31, L"\\"}, FindCase{0x07, 0x35, L"`"}, FindCase{0x07, 0x85, L"Keypad , "},
        FindCase{0x07, 0x88, L"Intl'2"}, FindCase{0x07, 0xA4, L"ExSel"},
        FindCase{0x07, 0xE7, L"Right GUI"}, FindCase{0x0C, 0x22A, L"WWW Favorites"},
        FindCase{0x0C, 0xB7, L"Stop"},
        // Not listed: the gap between the keypad and the modifiers, a usage
        // beyond a byte, unlisted pages and page 0x0C usages of other pages.
        FindCase{0x07, 0xA5, L""}, FindCase{0x07, 0xDF, L""}, FindCase{0x07, 0xE8, L""},
        FindCase{0x07, 0x100, L""}, FindCase{0x07, 0x104, L""}, FindCase{0x0C, 0x04, L""},
        FindCase{0x01, 0x00, L""}, FindCase{0x01, 0x06, L""}, FindCase{0x00, 0x00, L""},
        FindCase{0x09, 0x01, L""}, FindCase{0xFFFF, 0xFFFF, L""}));

TEST(KeyCodeTableTest, UnlistedCodesGiveTheFallbackRow) {
    const KeyCodeRow& row = KeyCodeTable::Find(0x00170004u);
    // Every unlisted code returns the one fallback row, so the test compares addresses, not only
    // contents.
    EXPECT_EQ(&row, &KeyCodeTable::Fallback());
    EXPECT_EQ(row.page, 0);
    EXPECT_EQ(row.usage, 0);
    EXPECT_TRUE(row.name.empty());
}

TEST(KeyCodeTableTest, HoldsTheRowsInTheirOrderWithoutDuplicates) {
    const auto rows = KeyCodeTable::Rows();
    // The 205 rows split into 3 leading rows, 173 keyboard rows at indexes 3 to 175, 24 page 0x0C
    // rows at 176 to 199 and 5 page 0x01 rows at 200 to 204.
    ASSERT_EQ(rows.size(), 205u);
    EXPECT_EQ(rows[0].usage, 0x81);
    EXPECT_EQ(rows[2].usage, 0x83);
    EXPECT_EQ(rows[3].page, 0x07);
    EXPECT_EQ(rows[3].usage, 0x00);
    EXPECT_EQ(rows[175].usage, 0xE7);
    EXPECT_EQ(rows[176].page, 0x0C);
    EXPECT_EQ(rows[176].usage, 0xB5);
    EXPECT_EQ(rows[199].usage, 0x22A);
    EXPECT_EQ(rows[200].page, 0x01);
    EXPECT_EQ(rows[200].usage, 0x01);
    EXPECT_EQ(rows[204].usage, 0x05);
    std::set<std::pair<uint16_t, uint16_t>> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(seen.insert({rows[i].page, rows[i].usage}).second) << i;
        EXPECT_FALSE(rows[i].name.empty()) << i;
        // Find must hand back the stored row itself; a repeated pair would make it return the
        // earlier row, and this check would fail.
        EXPECT_EQ(&KeyCodeTable::Find(rows[i].page, rows[i].usage), &rows[i]) << i;
    }
}

TEST(KeyCodeTableTest, KeyboardRowsAscendByUsage) {
    const auto rows = KeyCodeTable::Rows().subspan(3, 173);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].page, 0x07);
        // Indexes 0 to 0xA4 hold a usage equal to the index; from index 0xA5 the usage jumps to
        // 0xE0, so the last index, 172, gives 0xE7, which matches rows[175].
        EXPECT_EQ(rows[i].usage, i <= 0xA4 ? i : 0xE0 + (i - 0xA5)) << i;
    }
}

}  // namespace
