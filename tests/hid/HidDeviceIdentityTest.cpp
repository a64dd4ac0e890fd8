/*
 * Tests HidDevice's Open by vendor, product list, interface and collection. It lists the matching
 * interfaces, tries to open only the first, and writes that interface's version through an
 * optional pointer. OpenKeyboard fixes the product list to 0x0E24 and asks for interface 1,
 * collection 2, so tests vary only the vendor and the product count.
 */
#include "hid/HidDevice.h"

#include "hid/HidFixture.h"

namespace {

using fakes::HidCall;

constexpr int32_t kKeyboardProduct = 0x0E24;

class HidDeviceIdentityTest : public HidFixture {
protected:
    bool OpenKeyboard(HidDevice& device, uint16_t* version, int32_t vendorId = 0x1A2C,
                      int32_t productCount = 1) {
        return device.Open(vendorId, productCount, &kKeyboardProduct, 1, 2, version,
                           HidDevice::kDefaultOpenMode);
    }
};

struct FirstMatchCase {
    const char* name;
    bool firstOpens;
    bool opened;
    uint16_t version;  // an interface that cannot be opened shows version 0
};

class HidDeviceFirstMatchTest : public HidDeviceIdentityTest,
                                public ::testing::WithParamInterface<FirstMatchCase> {};

TEST_P(HidDeviceFirstMatchTest, TriesOnlyTheFirstListedMatch) {
    hid_.AddInterface(fakes::MakeHidInterface(0x1A2C, 0x0E24, 0, -1));  // filtered out
    auto first = fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2, {}, 0x0102, L"/dev/hidraw3");
    first.openFails = !GetParam().firstOpens;
    const auto second = fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2, {}, 0x0200, L"/dev/hidraw4");
    hid_.AddInterface(first);
    hid_.AddInterface(second);
    HidDevice device;
    // 0xBEEF is a sentinel. The refusing case shows Open overwrites it with 0, and the
    // nothing-listed case shows it stays untouched.
    uint16_t version = 0xBEEF;
    EXPECT_EQ(OpenKeyboard(device, &version), GetParam().opened);
    EXPECT_EQ(device.IsOpen(), GetParam().opened);
    EXPECT_EQ(version, GetParam().version);
    // The last open is of the first match, so Open does not fall back to the second match even
    // when the first refuses.
    EXPECT_EQ(hid_.Calls(HidCall::kOpen).back().path, first.path);
    EXPECT_EQ(CountCalls(HidCall::kOpen, second.path), 1u);  // the listing's look only
}

INSTANTIATE_TEST_SUITE_P(FirstMatch, HidDeviceFirstMatchTest,
                         ::testing::Values(FirstMatchCase{"opens", true, true, 0x0102},
                                           FirstMatchCase{"refuses", false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HidDeviceIdentityTest, NothingListedLeavesTheVersionAndTheDeviceAlone) {
    hid_.AddInterface(fakes::MakeHidInterface(0x1A2C, 0x0E25, 1, 2));
    HidDevice device;
    uint16_t version = 0xBEEF;
    EXPECT_FALSE(OpenKeyboard(device, &version));
    EXPECT_EQ(version, 0xBEEF);
    EXPECT_EQ(hid_.Calls(HidCall::kOpen).size(), 0u);
}

TEST_F(HidDeviceIdentityTest, AnyVendorAndNoProductAsksTheSystemNothing) {
    hid_.AddInterface(fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2));
    HidDevice device;
    // Vendor 0 with a product count of 0 leaves nothing to match on, so Open fails before any
    // platform call, even a listing.
    EXPECT_FALSE(OpenKeyboard(device, nullptr, 0, 0));
    EXPECT_TRUE(hid_.Calls().empty());
}

TEST_F(HidDeviceIdentityTest, VersionPlaceIsOptional) {
    hid_.AddInterface(fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2));
    HidDevice device;
    // Vendor 0 with one product still filters by 0x0E24, and a null version pointer does not stop
    // the open.
    EXPECT_TRUE(OpenKeyboard(device, nullptr, 0, 1));
    EXPECT_TRUE(device.IsOpen());
}

}  // namespace
