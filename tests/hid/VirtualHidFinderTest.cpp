/*
 * Tests FindVirtualHidDevice against the fake HID layer of HidFixture. There, hid_ records every
 * call with its outcome and traces_ captures the trace output. Each test adds fake interfaces,
 * calls Find, then checks the result, which paths were opened, the traces written, and that every
 * handle opened but not handed back was closed. The candidate suite starts from one interface the
 * finder accepts and changes a single property, so each case shows where along open, attributes
 * and capabilities the finder turns away.
 */
#include <functional>

#include "hid/HidDiscovery.h"
#include "hid/HidFixture.h"

namespace {

using fakes::HidCall;

// One capability set the finder accepts and one it rejects, as the tests below show. kLookingFor
// is absent when the listing is empty.
constexpr platform::HidCaps kVendorCollection{0x01, 0xFF00, 0, 65, 0};
constexpr platform::HidCaps kKeyboardCollection{0x06, 0x01, 33, 0, 0};
constexpr char kLookingFor[] = "\n....looking for our HID device (with UP=0xFF00 and Usage=0x01)\n";

// Every virtual interface shares vendor 0xDEED, product 0xFEED and one path prefix. Only the
// collection number and the capabilities set them apart.
fakes::FakeHidInterface VirtualCollection(int collection, platform::HidCaps caps) {
    return fakes::MakeHidInterface(0xDEED, 0xFEED, -1, collection, caps, 0x0001,
                                   L"sock:/run/vhid/hid/vhidev");
}

class VirtualHidFinderTest : public HidFixture {
protected:
    // found_ is passed by reference and replaced. A handle it already held is closed, as the
    // held-handle test shows.
    bool Find() { return FindVirtualHidDevice(found_); }

    // Every handle that was opened and not handed out has been closed.
    void ExpectOnlyTheFoundHandleOpen() {
        const std::size_t opens = hid_.Calls(HidCall::kOpen).size();
        const std::size_t failedOpens = CountFailed(HidCall::kOpen);
        // Example: three opens, one of them failed, and the finder returned a handle. That leaves
        // two successful opens, one handed out, so exactly one close is expected.
        EXPECT_EQ(hid_.Calls(HidCall::kCloseHandle).size() + (found_ ? 1 : 0), opens - failedOpens);
    }

    std::size_t CountFailed(HidCall kind) const {
        std::size_t failed = 0;
        for (const auto& call : hid_.Calls(kind)) {
            failed += call.succeeded ? 0 : 1;
        }
        return failed;
    }

    // Receives the finder's handle; it stays null when nothing matched.
    std::unique_ptr<platform::IHidHandle> found_;
};

struct CandidateCase {
    const char* name;
    std::function<void(fakes::FakeHidInterface&)> change;
    bool found;
    const char* trace;  // the trace that shows the path taken
};

class VirtualCandidateTest : public VirtualHidFinderTest,
                             public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(VirtualCandidateTest, ChecksAttributesThenCapabilities) {
    fakes::FakeHidInterface candidate = VirtualCollection(1, kVendorCollection);
    GetParam().change(candidate);
    hid_.AddInterface(candidate);
    EXPECT_EQ(Find(), GetParam().found);
    EXPECT_EQ(found_ != nullptr, GetParam().found);
    EXPECT_TRUE(traces_.Contains(kLookingFor));
    // The streamed trace names the case that failed in the test output.
    EXPECT_TRUE(traces_.Contains(GetParam().trace)) << GetParam().trace;
    EXPECT_EQ(traces_.Contains("Success: Found my device.. \n"), GetParam().found);
    ExpectOnlyTheFoundHandleOpen();
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, VirtualCandidateTest,
    ::testing::Values(CandidateCase{"virtual", [](auto&) {}, true,
                                    "Device Attributes - PID: 0xfeed, VID: 0xdeed \n"},
                      CandidateCase{"refusesToOpen",
                                    [](auto& c) {
                                        c.openFails = true;
                                        // The error number is traced as given: this case expects
                                        // "CreateFile failed: 13".
                                        c.openError = EACCES;
                                    },
                                    false, "Warning: CreateFile failed: 13\n"},
                      CandidateCase{"noAttributes", [](auto& c) { c.attributes.reset(); }, false,
                                    "Error: HidD_GetAttributes failed \n"},
                      CandidateCase{"otherVendor", [](auto& c) { c.attributes->vendorId = 0xDEEE; },
                                    false, "Device attributes doesn't match the sample \n"},
                      CandidateCase{"otherProduct",
                                    [](auto& c) { c.attributes->productId = 0x0E24; }, false,
                                    "Device Attributes - PID: 0xe24, VID: 0xdeed \n"},
                      CandidateCase{"noCapabilities", [](auto& c) { c.caps.reset(); }, false,
                                    "Error: HidP_GetCaps failed \n"},
                      CandidateCase{"otherUsage", [](auto& c) { c.caps->usage = 0x02; }, false,
                                    "Device Attributes - PID: 0xfeed, VID: 0xdeed \n"},
                      CandidateCase{"otherUsagePage", [](auto& c) { c.caps->usagePage = 0xFF01; },
                                    false, "Device Attributes - PID: 0xfeed, VID: 0xdeed \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualHidFinderTest, FindsTheVendorCollectionAmongOtherDevicesAndStopsThere) {
    // A vendor collection on a non-virtual vendor and product, and a virtual keyboard collection,
    // come first. Each is opened and rejected before the wanted one is reached.
    hid_.AddInterface(fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2, kVendorCollection));
    hid_.AddInterface(VirtualCollection(2, kKeyboardCollection));
    const auto wanted = VirtualCollection(1, kVendorCollection);
    const auto later = VirtualCollection(3, kVendorCollection);
    hid_.AddInterface(wanted);
    hid_.AddInterface(later);
    ASSERT_TRUE(Find());
    EXPECT_EQ(hid_.Calls(HidCall::kOpen).back().path, wanted.path);
    // The finder stops at the first match, so an equally good later interface is never opened.
    EXPECT_EQ(CountCalls(HidCall::kOpen, later.path), 0u);
    EXPECT_EQ(hid_.Calls(HidCall::kOpen).back().openMode, 0xC0000003u);
    ExpectOnlyTheFoundHandleOpen();
    platform::HidCaps caps;
    // The handed-out handle still answers GetCaps, showing it was not closed and is the vendor
    // collection.
    ASSERT_TRUE(found_->GetCaps(caps));
    EXPECT_EQ(caps.usagePage, 0xFF00);
}

TEST_F(VirtualHidFinderTest, OtherDevicesAloneAreEachOpenedAndRejected) {
    hid_.AddInterface(fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2, kVendorCollection));
    hid_.AddInterface(fakes::MakeHidInterface(0x046D, 0xC52B, 0, -1, kKeyboardCollection));
    EXPECT_FALSE(Find());
    EXPECT_EQ(found_, nullptr);
    EXPECT_EQ(hid_.Calls(HidCall::kOpen).size(), 2u);
    // A listing that has entries but no match must not give the empty-listing message.
    EXPECT_FALSE(
        traces_.Contains("Error: No active device interfaces found.\n Is the sample "
                         "driver loaded?"));
    ExpectOnlyTheFoundHandleOpen();
}

TEST_F(VirtualHidFinderTest, AnEmptyListingFailsBeforeLooking) {
    EXPECT_FALSE(Find());
    EXPECT_TRUE(
        traces_.Contains("Error: No active device interfaces found.\n Is the sample "
                         "driver loaded?"));
    EXPECT_FALSE(traces_.Contains(kLookingFor));
}

TEST_F(VirtualHidFinderTest, AListingThatFailsIsTracedWithItsError) {
    hid_.AddInterface(VirtualCollection(1, kVendorCollection));
    hid_.SetListingFails(true);
    EXPECT_FALSE(Find());
    EXPECT_TRUE(traces_.Contains("Error 0xd retrieving device interface list size.\n"));
    // When the listing fails, no device is opened at all.
    EXPECT_TRUE(hid_.Calls(HidCall::kOpen).empty());
}

TEST_F(VirtualHidFinderTest, AHandleHeldBeforeIsDroppedFirst) {
    const auto virtualDevice = VirtualCollection(1, kVendorCollection);
    hid_.AddInterface(virtualDevice);
    found_ = hid_.Open(virtualDevice.path, 0);
    hid_.SetListingFails(true);
    EXPECT_FALSE(Find());
    EXPECT_EQ(found_, nullptr);
    // The handle held before Find is closed even though the listing then fails, so Find drops its
    // old result first. That close is the only one counted.
    EXPECT_EQ(hid_.Calls(HidCall::kCloseHandle).size(), 1u);
}

}  // namespace
