#include "driver/core/VirtualInputReport.h"

#include <gtest/gtest.h>

namespace drivercore {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Output(std::initializer_list<uint8_t> head, std::size_t length = 64) {
    Bytes report(length, 0);
    std::copy(head.begin(), head.end(), report.begin());
    return report;
}

TEST(VirtualInputReportTest, EachSubReportBecomesItsInputReport) {
    struct Case {
        Bytes output;
        Bytes input;
    };
    Bytes keyboard(34, 0);
    keyboard[0] = 1;
    keyboard[2] = 0x10;  // usage 4
    const Case cases[] = {
        {Output({5, 1, 0, 0x10}), keyboard},
        {Output({5, 2, 0x02, 0x30, 0xFF, 0x01}), {2, 0x02, 0x30, 0xFF, 0x01}},
        {Output({5, 3, 0xE9, 0x00}), {3, 0xE9, 0x00}},
        {Output({5, 4, 0x81, 0x00}), {4, 0x81, 0x00}},
        {Output({5, 3, 0xFF, 0x03}), {3, 0xFF, 0x03}},
    };
    for (const Case& c : cases) {
        const auto input = InputReportFor(c.output.data(), c.output.size());
        ASSERT_TRUE(input) << int(c.output[1]);
        EXPECT_EQ(*input, c.input);
    }
}

TEST(VirtualInputReportTest, MalformedReportsAreRefused) {
    Bytes paddedKeyboard = Output({5, 1});
    paddedKeyboard[35] = 1;  // just past the 33-byte payload
    Bytes paddedConsumer = Output({5, 3, 0xE9});
    paddedConsumer[63] = 1;
    const Bytes refused[] = {
        Output({5, 1}, 63),
        Output({5, 1}, 65),
        Output({6, 1}),
        Output({5, 0}),
        Output({5, 5}),
        Output({5, 1, 1}),           // pad byte set
        Output({5, 3, 0x00, 0x04}),  // usage 0x400
        Output({5, 4, 0xFF, 0xFF}),
        paddedKeyboard,
        paddedConsumer,
    };
    for (const Bytes& report : refused) {
        EXPECT_FALSE(InputReportFor(report.data(), report.size()))
            << "sub-report " << int(report[1]) << ", " << report.size() << " bytes";
    }
}

TEST(VirtualInputReportTest, ReleaseClearsAllFourCollections) {
    const auto reports = ReleaseReports();
    ASSERT_EQ(reports.size(), 4u);
    const std::size_t sizes[] = {34, 5, 3, 3};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reports[i].size(), sizes[i]);
        EXPECT_EQ(reports[i][0], i + 1);
        EXPECT_TRUE(std::all_of(reports[i].begin() + 1, reports[i].end(),
                                [](uint8_t b) { return b == 0; }));
    }
}

}  // namespace
}  // namespace drivercore
