/*
 * Pins down NumberText's parsing and hex formatting with table-driven cases. ParseUnsigned and
 * ParseSigned read a leading number after optional spaces, tabs and a sign, stop at the first
 * non-digit and clamp on overflow. ReadNumber shows where that reading stopped and whether it
 * clamped, for narrow and wide text. ParseExactUnsigned takes only text that is one whole number
 * that fits. FormatHex writes a value back out as hex.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

struct UnsignedCase {
    std::string text;
    int base;
    uint32_t value;
};

class ParseUnsignedTest : public ::testing::TestWithParam<UnsignedCase> {};

TEST_P(ParseUnsignedTest, ReadsTheLeadingNumber) {
    EXPECT_EQ(platform::ParseUnsigned(GetParam().text, GetParam().base), GetParam().value);
}

// Text without digits gives 0. A minus sign wraps modulo 2^32, so -1 is 0xFFFFFFFF and -2 is
// 0xFFFFFFFE. Anything past 0xFFFFFFFF clamps to it. Base 10 reads "0x10" as 0 and "1.5" as 1.
// Base 16 takes an optional 0x prefix, but "0x" alone or "0xg" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseUnsignedTest,
    ::testing::Values(
        UnsignedCase{"", 10, 0}, UnsignedCase{"458756", 10, 458756}, UnsignedCase{"12ab", 10, 12},
        UnsignedCase{"abc", 10, 0}, UnsignedCase{"  \t7", 10, 7}, UnsignedCase{"+9", 10, 9},
        UnsignedCase{"-1", 10, 0xFFFFFFFF}, UnsignedCase{"-2", 10, 0xFFFFFFFE},
        UnsignedCase{"4294967295", 10, 0xFFFFFFFF}, UnsignedCase{"4294967296", 10, 0xFFFFFFFF},
        UnsignedCase{"99999999999999999999999", 10, 0xFFFFFFFF}, UnsignedCase{"0x10", 10, 0},
        UnsignedCase{"1.5", 10, 1}, UnsignedCase{"70004", 16, 0x70004},
        UnsignedCase{"C00E9", 16, 0xC00E9}, UnsignedCase{"70004zz", 16, 0x70004},
        UnsignedCase{"0x1f", 16, 0x1F}, UnsignedCase{"0x", 16, 0}, UnsignedCase{"0xg", 16, 0},
        UnsignedCase{"ffffffff", 16, 0xFFFFFFFF}, UnsignedCase{"100000000", 16, 0xFFFFFFFF},
        UnsignedCase{"-", 16, 0}));

struct SignedCase {
    std::string text;
    int base;
    int32_t value;
};

class ParseSignedTest : public ::testing::TestWithParam<SignedCase> {};

TEST_P(ParseSignedTest, ReadsSignedNumbersAndClampsAtTheLimits) {
    EXPECT_EQ(platform::ParseSigned(GetParam().text, GetParam().base), GetParam().value);
}

// Results clamp to the int32 limits. The minimum is written -2147483647 - 1 because the literal
// 2147483648 does not fit an int. Base 0 reads 0x as hex but "010" as 10, not octal, and "1f" as
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSignedTest,
    ::testing::Values(SignedCase{"", 10, 0}, SignedCase{"   ", 10, 0}, SignedCase{"-5x", 10, -5},
                      SignedCase{" \t-12", 10, -12}, SignedCase{"- 5", 10, 0},
                      SignedCase{"2147483647", 10, 2147483647},
                      SignedCase{"2147483648", 10, 2147483647},
                      SignedCase{"4294967296", 10, 2147483647},
                      SignedCase{"-2147483648", 10, -2147483647 - 1},
                      SignedCase{"-99999999999999999999", 10, -2147483647 - 1},
                      SignedCase{std::string(1 << 20, '9'), 10, 2147483647},
                      SignedCase{"0x1F", 0, 31}, SignedCase{"-0x10", 0, -16},
                      SignedCase{"010", 0, 10}, SignedCase{"0xg", 0, 0}, SignedCase{"1f", 0, 1},
                      SignedCase{"0x100000000", 0, 2147483647}, SignedCase{"-1f", 16, -31}));

TEST(ReadNumberTest, SaysWhereReadingStoppedAndWhetherItClamped) {
    // end counts characters up to the last digit read. It is 0 when no digit was read, even after
    // spaces and a sign. In "0xg" with base 16, only the 0 is taken, so end is 1.
    EXPECT_EQ(platform::ReadNumber("", 10).end, 0u);
    EXPECT_EQ(platform::ReadNumber("  -", 10).end, 0u);
    EXPECT_EQ(platform::ReadNumber(" 12,3", 10).end, 3u);
    EXPECT_EQ(platform::ReadNumber("0xg", 16).end, 1u);
    EXPECT_FALSE(platform::ReadNumber("4294967295", 10).clamped);
    // 4294967296 is one above 0xFFFFFFFF. Reading stops at "!" after ten digits with clamped set,
    // and UnsignedValue gives the clamped maximum.
    const platform::NumberRead huge = platform::ReadNumber("4294967296!", 10);
    EXPECT_TRUE(huge.clamped);
    EXPECT_EQ(huge.end, 10u);
    EXPECT_EQ(platform::UnsignedValue(huge), 0xFFFFFFFFu);
}

TEST(ReadNumberTest, ReadsWideTextAndTakesNoWideCharacterForADigit) {
    EXPECT_EQ(platform::SignedValue(platform::ReadNumber(std::wstring_view(L" -42"), 10)), -42);
    // U+0661 is a digit in another script and is not taken; U+00A0, the no-break space, is not
    // skipped as whitespace.
    EXPECT_EQ(platform::ReadNumber(std::wstring_view(L"7\u0661"), 10).end, 1u);
    EXPECT_EQ(platform::ReadNumber(std::wstring_view(L"\u00a05"), 10).end, 0u);
}

struct ExactCase {
    std::string text;
    int base;
    std::optional<uint32_t> value;
};

class ParseExactUnsignedTest : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ParseExactUnsignedTest, TakesOnlyAWholeNumberThatFits) {
    EXPECT_EQ(platform::ParseExactUnsigned(GetParam().text, GetParam().base), GetParam().value);
}

// No leading or trailing space, no sign, no trailing text and no overflow are allowed. Base 0
// needs 0x for hex, so "ff" fails there but reads as 255 in base 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseExactUnsignedTest,
    ::testing::Values(ExactCase{"458756", 10, 458756u}, ExactCase{"", 10, std::nullopt},
                      ExactCase{" 5", 10, std::nullopt}, ExactCase{"+5", 10, std::nullopt},
                      ExactCase{"-1", 10, std::nullopt}, ExactCase{"5 ", 10, std::nullopt},
                      ExactCase{"12ab", 10, std::nullopt}, ExactCase{"4294967295", 10, 0xFFFFFFFFu},
                      ExactCase{"4294967296", 10, std::nullopt}, ExactCase{"0x70004", 0, 0x70004u},
                      ExactCase{"0x", 0, std::nullopt}, ExactCase{"ff", 0, std::nullopt},
                      ExactCase{"ff", 16, 0xFFu}, ExactCase{"0x10", 10, std::nullopt}));

TEST(FormatHexTest, WritesLowercaseWithoutLeadingZeros) {
    // Zero gives "0" rather than an empty string.
    EXPECT_EQ(platform::FormatHex(0), "0");
    EXPECT_EQ(platform::FormatHex(0x70004), "70004");
    EXPECT_EQ(platform::FormatHex(0xC00E9), "c00e9");
    EXPECT_EQ(platform::FormatHex(0xFFFFFFFF), "ffffffff");
}

}  // namespace
