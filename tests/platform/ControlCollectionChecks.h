#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/HidPlatform.h"

namespace testing_support {

inline constexpr uint8_t kEffectReport[8] = {7, 0xFF, 0xFF, 5, 4, 3, 2, 1};
inline constexpr uint8_t kResetReport[8] = {7, 0x55};

// What an open handle on the keyboard's control collection (the vendor collection of
// kVendorControl) must do, whatever kind of node is behind it: report its capabilities,
// read back the feature report it was given, take one output report.
inline void ExpectControlCollectionWorks(platform::IHidHandle& handle) {
    platform::HidCaps caps;
    ASSERT_TRUE(handle.GetCaps(caps));
    EXPECT_EQ(caps.usagePage, 0xFF00);
    EXPECT_EQ(caps.usage, 0x01);
    EXPECT_EQ(caps.featureReportByteLength, 8);
    EXPECT_EQ(caps.outputReportByteLength, 8);
    EXPECT_TRUE(handle.SetFeature(kEffectReport, sizeof kEffectReport));
    uint8_t read[8] = {7};
    EXPECT_TRUE(handle.GetFeature(read, sizeof read));
    EXPECT_EQ(std::vector<uint8_t>(read, read + 8),
              std::vector<uint8_t>(kEffectReport, kEffectReport + 8));
    EXPECT_EQ(handle.Write(kResetReport, sizeof kResetReport, 3000), 8);
}

}  // namespace testing_support
