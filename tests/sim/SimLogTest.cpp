#include "sim/SimLog.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/Json.h"

namespace sim {
namespace {

// 10,000 large records once grew the log without bound; the bytes bound it now.
TEST(SimLogTest, AChannelStaysWithinItsByteBound) {
    SimLog log;
    const std::string large(16 * 1024, 'x');
    for (int i = 0; i < 10000; ++i) {
        log.Add(Channel::kVirtual, JsonObject().AddString("bytes", large));
    }
    std::size_t bytes = 0;
    const auto lines = log.Read(Channel::kVirtual, 0);
    for (const std::string& line : lines) {
        bytes += line.size();
    }
    EXPECT_LE(bytes, SimLog::kMaxBytes);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"seq\":10000,"), std::string::npos);
}

struct QuoteCase {
    std::string text;
    std::string quoted;
};

class JsonQuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(JsonQuoteTest, GivesValidJsonForAnyBytes) {
    EXPECT_EQ(JsonQuote(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonQuoteTest,
    testing::Values(QuoteCase{"A \"b\" \\", "\"A \\\"b\\\" \\\\\""},
                    QuoteCase{"\x01\x7f", "\"\\u0001\\u007f\""},
                    QuoteCase{"caf\xc3\xa9", "\"caf\xc3\xa9\""},             // UTF-8 stays
                    QuoteCase{"\xff\xfe", "\"\\u00ff\\u00fe\""},             // not UTF-8
                    QuoteCase{"\xc3", "\"\\u00c3\""},                        // cut short
                    QuoteCase{"\xc0\xaf", "\"\\u00c0\\u00af\""},             // overlong
                    QuoteCase{"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // surrogate
                    QuoteCase{"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""}));

}  // namespace
}  // namespace sim
