/*
 * Exercises the Linux HID platform against a real uhid device. The test creates the device, waits
 * for the monitor to report its two interfaces, checks that the second is listed and can be
 * opened, reads its attributes, and talks to it. It then destroys the device and checks that the
 * same interfaces are reported removed and that the open handle's I/O fails.
 */
#include <gtest/gtest.h>

#include "ControlCollectionChecks.h"
#include "DeviceChangeLog.h"
#include "SampleDescriptors.h"
#include "UhidDevice.h"
#include "platform/linux/LinuxHidPlatform.h"

// The hidraw side of the backend against the real kernel: a uhid device stands for the
// keyboard. Skipped where /dev/uhid cannot be opened; tests/platform/guest runs it in a
// qemu guest that has uhid.
namespace {

using testing_support::kEffectReport;
using testing_support::kResetReport;

constexpr uint32_t kReadWrite = 0xC0000003;

TEST(HidrawKernelTest, ListsOpensAndTalksToAUhidKeyboard) {
    if (::access("/dev/uhid", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no /dev/uhid here";
    }
    const auto platform = platform::CreateLinuxHidPlatform();
    // The change log only keeps interfaces whose path contains this vendor and product.
    guest::DeviceChangeLog changes(L"vid_1a2c&pid_0e24");
    const auto monitor = platform->CreateMonitor();
    ASSERT_TRUE(monitor->Start(changes.Callback()));

    testing_support::UhidDevice device;
    ASSERT_TRUE(device.Create(testing_support::kVendorControl));
    const std::vector<std::wstring> arrived = changes.WaitForArrivals(2);
    ASSERT_EQ(arrived.size(), 2u);
    // The second arrival is expected to be the col02 interface, served by a hidraw node.
    EXPECT_NE(arrived[1].find(L"\\\\?\\hid#vid_1a2c&pid_0e24&col02#/dev/hidraw"),
              std::wstring::npos);
    std::vector<std::wstring> listed;
    for (const auto& entry :
         platform->ListInterfaces().value_or(std::vector<platform::HidInterfaceEntry>{})) {
        listed.push_back(entry.path);
    }
    EXPECT_NE(std::find(listed.begin(), listed.end(), arrived[1]), listed.end());

    const auto handle = platform->Open(arrived[1], kReadWrite);
    ASSERT_TRUE(handle);
    platform::HidAttributes attributes;
    ASSERT_TRUE(handle->GetAttributes(attributes));
    EXPECT_EQ(attributes.vendorId, 0x1A2C);
    EXPECT_EQ(attributes.productId, 0x0E24);
    testing_support::ExpectControlCollectionWorks(*handle);
    // With the device set to refuse, a feature write must report failure.
    device.SetRefusal(5);
    EXPECT_FALSE(handle->SetFeature(kEffectReport, sizeof kEffectReport));

    device.Destroy();
    // Removals must name the same paths as the arrivals, in the same order.
    EXPECT_EQ(changes.WaitForRemovals(2), arrived);
    uint8_t read[8] = {7};
    EXPECT_EQ(handle->Write(kResetReport, sizeof kResetReport, 3000), -1);
    EXPECT_FALSE(handle->GetFeature(read, sizeof read));
    const auto outputs = device.outputs();
    // Exactly one output report was recorded, equal to the first 8 bytes of kResetReport, so the
    // write after Destroy added none.
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0], std::vector<uint8_t>(kResetReport, kResetReport + 8));
}

}  // namespace
