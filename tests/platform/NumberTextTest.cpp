#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(ParseSignedTest, ReadsSignedNumbersAndClampsAtTheLimits) {
    EXPECT_EQ(platform::ParseSigned(""), 0);
    EXPECT_EQ(platform::ParseSigned("-5x"), -5);
    EXPECT_EQ(platform::ParseSigned("2147483647"), 2147483647);
    EXPECT_EQ(platform::ParseSigned("2147483648"), 2147483647);
    EXPECT_EQ(platform::ParseSigned("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(platform::ParseSigned("-99999999999999999999"), -2147483647 - 1);
    EXPECT_EQ(platform::ParseSigned(std::string(1 << 20, '9')), 2147483647);
}

TEST(FormatHexTest, WritesLowercaseWithoutLeadingZeros) {
    EXPECT_EQ(platform::FormatHex(0), "0");
    EXPECT_EQ(platform::FormatHex(0x70004), "70004");
    EXPECT_EQ(platform::FormatHex(0xC00E9), "c00e9");
    EXPECT_EQ(platform::FormatHex(0xFFFFFFFF), "ffffffff");
}

}  // namespace
