/*
 * Checks that ParseKey turns key names and numbers into 32-bit codes, with the usage page above
 * the low 16 bits. It also checks that KeyName turns codes back into names, and that each named
 * keyboard usage survives the round trip.
 */
#include "sim/KeyNames.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

// An empty code means the text must be rejected.
struct NameCase {
    const char* text;
    std::optional<uint32_t> code;
};

class ParseKeyTest : public testing::TestWithParam<NameCase> {};

TEST_P(ParseKeyTest, ReadsNamesAndCodes) {
    EXPECT_EQ(ParseKey(GetParam().text), GetParam().code) << GetParam().text;
}

// Names ignore case. A bare "0x04" is taken as a keyboard usage, so it gives 0x70004, and decimal
// 458756 equals 0x70004.
INSTANTIATE_TEST_SUITE_P(
    Keys, ParseKeyTest,
    testing::Values(NameCase{"A", 0x70004}, NameCase{"a", 0x70004}, NameCase{"Z", 0x7001D},
                    NameCase{"1", 0x7001E}, NameCase{"0", 0x70027}, NameCase{"Left Ctrl", 0x700E0},
                    NameCase{"left ctrl", 0x700E0}, NameCase{"Right GUI", 0x700E7},
                    NameCase{"F12", 0x70045}, NameCase{"F13", 0x70068},
                    NameCase{"Keypad 0", 0x70062}, NameCase{"Volume Up", 0xC00E9},
                    NameCase{"System Sleep", 0x10082}, NameCase{"0x70004", 0x70004},
                    NameCase{"0x04", 0x70004}, NameCase{"458756", 0x70004},
                    NameCase{"0xc00e9", 0xC00E9},
                    // The program's own names.
                    NameCase{"Left Control", 0x700E0}, NameCase{"return", 0x70028},
                    NameCase{"System Power", 0x10081}, NameCase{"Mouse Left", 0x10001},
                    // No usage, a page wider than the filter's 8 bits, or no key at all.
                    NameCase{"0x70000", std::nullopt}, NameCase{"0x1000004", std::nullopt},
                    NameCase{"", std::nullopt}, NameCase{"0x", std::nullopt},
                    NameCase{"Left Control Key", std::nullopt}, NameCase{"12abc", std::nullopt}));

// Codes without a name print as lowercase hex with a 0x prefix.
TEST(KeyNameTest, NamesKnownCodesAndPrintsOthersInHex) {
    EXPECT_EQ(KeyName(0x70004), "A");
    EXPECT_EQ(KeyName(0x700E1), "Left Shift");
    EXPECT_EQ(KeyName(0xC00CD), "Play/Pause");
    EXPECT_EQ(KeyName(0xC0123), "0xc0123");
}

// Usages that KeyName prints in hex are skipped, since only names have to read back.
TEST(KeyNameTest, EveryNameReadsBackAsItsCode) {
    for (uint32_t usage = 0x04; usage <= 0xE7; ++usage) {
        const std::string name = KeyName(KeyCode(kKeyboardPage, usage));
        if (name.rfind("0x", 0) != 0) {
            EXPECT_EQ(ParseKey(name), KeyCode(kKeyboardPage, usage)) << name;
        }
    }
}

}  // namespace
}  // namespace sim
