#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>

#include "ControlCollectionChecks.h"
#include "DeviceChangeLog.h"
#include "GuestDaemons.h"
#include "GuestSupport.h"
#include "KeyLog.h"
#include "UsbGadgetKeyboard.h"
#include "config/AppConfig.h"
#include "engine/FilterChannel.h"
#include "hid/HidDevice.h"
#include "hid/HidDiscovery.h"

// The HID layer against a keyboard the kernel enumerates over USB (a configfs gadget on the
// dummy host controller): unlike a uhid device it has USB interfaces, so its paths carry
// "&mi_". The guest loads the gadget modules; a gadget that cannot be made fails the tests.
namespace guest {
namespace {

using testing_support::kEffectReport;
using testing_support::kResetReport;

constexpr uint16_t kVersion = 0x0215;
constexpr std::size_t kCollections = 3;

struct ExpectedCollection {
    const wchar_t* ids;  // what follows "vid_VVVV&pid_PPPP" in the path
    uint16_t usagePage;
    uint16_t usage;
    uint16_t inputLength;  // the Windows way: the largest report plus the report id byte
    uint16_t outputLength;
    uint16_t featureLength;
    bool configured;  // the keyboard interface config.xml names (interface 1, collection 2)
};

const ExpectedCollection kExpected[kCollections] = {
    {L"&mi_00#", 0x01, 0x06, 9, 2, 0, false},
    {L"&mi_01&col01#", 0x0C, 0x01, 3, 0, 0, false},
    {L"&mi_01&col02#", 0xFF00, 0x01, 0, 8, 8, true},
};

std::vector<uint8_t> Bytes(const uint8_t (&report)[8]) {
    return {report, report + 8};
}

// The collection a path belongs to, nullptr for one of no expected form.
const ExpectedCollection* CollectionOf(const std::wstring& path, const std::wstring& head) {
    for (const ExpectedCollection& expected : kExpected) {
        if (path.rfind(head + expected.ids + L"/dev/hidraw", 0) == 0) {
            return &expected;
        }
    }
    return nullptr;
}

class UsbGadgetGuestTest : public testing::Test {
protected:
    void SetUp() override {
        config_.load(pugi::as_wide(ConfigPath()));
        ASSERT_GT(config_.vid, 0) << "no keyboard identity in " << ConfigPath();
        // The table above marks the configured collection.
        ASSERT_EQ(config_.interface, 1);
        ASSERT_EQ(config_.subdevice, 2);
        wchar_t ids[32];
        std::swprintf(ids, 32, L"vid_%04x&pid_%04x", config_.vid, config_.pid);
        head_ = L"\\\\?\\hid#" + std::wstring(ids);
        changes_ = std::make_unique<DeviceChangeLog>(ids);
        ASSERT_EQ(gadget_.Build({static_cast<uint16_t>(config_.vid),
                                 static_cast<uint16_t>(config_.pid), kVersion}),
                  "");
        ASSERT_TRUE(monitor_ && monitor_->Start(changes_->Callback()));
    }

    // Plugs the gadget in and gives the paths the monitor saw arrive.
    std::vector<std::wstring> PlugAndWait(std::size_t arrivalsBefore = 0) {
        const std::string failure = gadget_.Plug();
        EXPECT_EQ(failure, "");
        const auto arrived = changes_->WaitForArrivals(arrivalsBefore + kCollections);
        return {arrived.begin() + std::min(arrivalsBefore, arrived.size()), arrived.end()};
    }

    // Each expected collection once, in any order.
    void ExpectEachCollectionOnce(const std::vector<std::wstring>& paths) {
        std::vector<const ExpectedCollection*> seen;
        for (const std::wstring& path : paths) {
            std::printf("gadget path: %ls\n", path.c_str());
            seen.push_back(CollectionOf(path, head_));
            EXPECT_NE(seen.back(), nullptr) << "unexpected path " << path;
        }
        for (const ExpectedCollection& expected : kExpected) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), &expected), 1) << "for " << expected.ids;
        }
    }

    AppConfig config_;
    std::wstring head_;
    std::unique_ptr<DeviceChangeLog> changes_;
    UsbGadgetKeyboard gadget_;
    const std::unique_ptr<platform::IDeviceMonitor> monitor_ = platform::Hid().CreateMonitor();
};

TEST_F(UsbGadgetGuestTest, ListsEachInterfaceWithPathCapsAndVersionAndMatchesTheConfiguredOne) {
    ExpectEachCollectionOnce(PlugAndWait());
    int32_t product = config_.pid;
    const auto listed = EnumerateHidInterfaces(config_.vid, &product, 1, -1, -1);
    std::vector<std::wstring> paths;
    for (const HidInterfaceInfo& info : listed) {
        paths.push_back(info.path);
    }
    ExpectEachCollectionOnce(paths);

    for (const HidInterfaceInfo& info : listed) {
        const ExpectedCollection* expected = CollectionOf(info.path, head_);
        ASSERT_NE(expected, nullptr);
        SCOPED_TRACE(testing::Message() << "collection " << expected->ids);
        EXPECT_EQ(info.versionNumber, kVersion);
        EXPECT_EQ(info.collectionUsagePage, expected->usagePage);
        EXPECT_EQ(info.collectionUsage, expected->usage);
        const auto handle = platform::Hid().Open(info.path, HidDevice::kDefaultOpenMode);
        ASSERT_TRUE(handle);
        platform::HidCaps caps;
        ASSERT_TRUE(handle->GetCaps(caps));
        EXPECT_EQ(caps.inputReportByteLength, expected->inputLength);
        EXPECT_EQ(caps.outputReportByteLength, expected->outputLength);
        EXPECT_EQ(caps.featureReportByteLength, expected->featureLength);
        EXPECT_EQ(MatchesKeyboardIdentity(info.path.c_str(), config_), expected->configured);
    }
}

// f_hid of the 6.1 kernel answers every GET_REPORT with zeros, so a feature report cannot be
// read back from the gadget: the read-back is checked against the uhid keyboard
// (HidrawKernelTest); here the reports are seen arriving at the device byte for byte.
TEST_F(UsbGadgetGuestTest, TheProgramsDeviceOpensTheConfiguredInterfaceAndReachesIt) {
    PlugAndWait();
    HidDevice device;
    const int32_t product = config_.pid;
    uint16_t version = 0;
    ASSERT_TRUE(device.Open(config_.vid, 1, &product, config_.interface, config_.subdevice,
                            &version, HidDevice::kDefaultOpenMode));
    EXPECT_EQ(version, kVersion);
    EXPECT_EQ(device.caps().usagePage, 0xFF00);
    EXPECT_EQ(device.caps().featureReportByteLength, 8);

    ASSERT_TRUE(device.SetFeature(kEffectReport));
    EXPECT_EQ(gadget_.NextControlReport(kPatience), Bytes(kEffectReport));
    EXPECT_EQ(device.Write(kResetReport), 8);
    EXPECT_EQ(gadget_.NextControlReport(kPatience), Bytes(kResetReport));
    uint8_t read[8] = {7};
    EXPECT_TRUE(device.GetFeature(read));

    ASSERT_EQ(gadget_.Unplug(), "");
    EXPECT_FALSE(device.SetFeature(kEffectReport));
}

TEST_F(UsbGadgetGuestTest, UnplugAndReplugReachTheMonitorAsRemovalAndArrival) {
    const std::vector<std::wstring> arrived = PlugAndWait();
    ASSERT_EQ(gadget_.Unplug(), "");
    std::vector<std::wstring> removed = changes_->WaitForRemovals(kCollections);
    std::vector<std::wstring> expected = arrived;
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    EXPECT_EQ(std::count_if(removed.begin(), removed.end(),
                            [&](const std::wstring& path) {
                                return MatchesKeyboardIdentity(path.c_str(), config_);
                            }),
              1);

    const std::vector<std::wstring> returned = PlugAndWait(kCollections);
    ExpectEachCollectionOnce(returned);
}

TEST_F(UsbGadgetGuestTest, KeysOfTheGadgetReachTheFilterChannelWithTheirUsages) {
    PlugAndWait();
    Daemons daemons;
    char keyboard[16];
    std::snprintf(keyboard, sizeof keyboard, "%04x:%04x", config_.vid, config_.pid);
    ASSERT_TRUE(daemons.StartVhidflt({"--keyboard", keyboard}));
    EventReader system("vhidflt: ", 2);
    ASSERT_TRUE(system.ok());
    KeyLog log;
    FilterChannel channel;
    channel.AddObserver(&log, &KeyLog::OnKey);
    channel.Device().Open();
    ASSERT_TRUE(channel.StartMonitor());

    ASSERT_TRUE(gadget_.Tap(0x04));
    EXPECT_TRUE(log.WaitFor(0x70004, true));
    EXPECT_TRUE(log.WaitFor(0x70004, false));
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_A, 0));
    ASSERT_TRUE(gadget_.TapConsumer(0xE9));
    EXPECT_TRUE(log.WaitFor(0xC00E9, true));
    EXPECT_TRUE(log.WaitFor(0xC00E9, false));
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_VOLUMEUP, 1));
}

}  // namespace
}  // namespace guest
