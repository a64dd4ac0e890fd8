/*
 * Checks ParseFilterOptions in three ways. A parameterized table gives accepted argument lists
 * with the vendor, product and group each must yield. A loop expects an empty result for each
 * refused list. A last test ties the default keyboard to the vendor and product that the shipped
 * configuration loads. Any part an argument list leaves out keeps its default: keyboard
 * 0x1A2C:0x0E24 and group "vhid".
 */
#include "driver/vhidflt/FilterOptions.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "config/AppConfig.h"

namespace vhidflt {
namespace {

// One accepted argument list with its expected result; name becomes the test name suffix, so it
// has to be a unique identifier.
struct OptionsCase {
    const char* name;
    std::vector<std::string> arguments;
    uint16_t vendor;
    uint16_t product;
    std::string group;
};

class FilterOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(FilterOptionsTest, TheArgumentsNameTheKeyboardAndTheGroup) {
    const auto options = ParseFilterOptions(GetParam().arguments);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->keyboard.vendor, GetParam().vendor);
    EXPECT_EQ(options->keyboard.product, GetParam().product);
    EXPECT_EQ(options->group, GetParam().group);
}

// The cases show that hex digits of either case are read ("046d:C31c" gives 0x046D and 0xC31C),
// that a product of 0 is accepted, that options may come in either order, and that each option
// replaces only its own part of the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterOptionsTest,
    testing::Values(OptionsCase{"None", {}, 0x1A2C, 0x0E24, "vhid"},
                    OptionsCase{"Keyboard", {"--keyboard", "046d:C31c"}, 0x046D, 0xC31C, "vhid"},
                    OptionsCase{"AnyProduct", {"--keyboard", "1a2c:0"}, 0x1A2C, 0, "vhid"},
                    OptionsCase{"Group", {"--group", "input"}, 0x1A2C, 0x0E24, "input"},
                    OptionsCase{"Both", {"--group", "g", "--keyboard", "1:2"}, 1, 2, "g"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilterOptionsRefusalTest, AnythingElseIsRefused) {
    // Refused are an option without its value, an empty or missing half, a zero vendor, trailing
    // characters, five digits, a sign, a 0x prefix, the unknown option --config and a bare value
    // with no option before it.
    const std::vector<std::vector<std::string>> refused = {
        {"--keyboard"},
        {"--keyboard", "1a2c"},
        {"--keyboard", "0:0e24"},
        {"--keyboard", ":0e24"},
        {"--keyboard", "1a2c:"},
        {"--keyboard", "1a2c:0e24x"},
        {"--keyboard", "12345:1"},
        {"--keyboard", "-1:1"},
        {"--keyboard", "0x1a2c:1"},
        {"--config", "x.xml"},
        {"--group"},
        {"1a2c:0e24"},
    };
    for (const auto& arguments : refused) {
        // All lists share one test, so the printed list tells which one was accepted.
        EXPECT_FALSE(ParseFilterOptions(arguments)) << testing::PrintToString(arguments);
    }
}

// Started without arguments (by the device console tool), the filter takes the keyboard the
// shipped configuration names.
TEST(FilterOptionsDefaultTest, TheDefaultIsTheShippedConfigurationsKeyboard) {
    AppConfig config;
    config.load(pugi::as_wide(VHK_SHIPPED_CONFIG));
    // Stops the test when the loaded configuration gives no positive vendor id, before the two
    // comparisons run.
    ASSERT_GT(config.vid, 0);
    EXPECT_EQ(kShippedKeyboard.vendor, config.vid);
    EXPECT_EQ(kShippedKeyboard.product, config.pid);
}

}  // namespace
}  // namespace vhidflt
