// The simulated keyboard and virtual device, driven through the program's own HID layer:
// discovery, HidDevice, the virtual device finder, the device-change monitor and VHidev.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>

#include "SimFixture.h"
#include "engine/VHidev.h"
#include "hid/HidDevice.h"
#include "hid/HidDiscovery.h"

namespace sim::testing {
namespace {

// These match ShippedKeyboard's identity, which RunningSimulator uses unless told otherwise.
constexpr int32_t kVendor = 0x1A2C;
constexpr int32_t kProduct = 0x0E24;

// Firmware {1, 2} is the version the tests read back; extraInterfaces comes from the test
// parameter.
SimulatorOptions Options(bool extraInterfaces) {
    SimulatorOptions options;
    options.firmware = {1, 2};
    options.restartDelay = std::chrono::milliseconds(300);
    options.extraInterfaces = extraInterfaces;
    return options;
}

// Any kind of file counts, socket files included.
bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// The parser's own result is not checked, so callers rely only on the fields it filled in.
HidPathIds Ids(const std::wstring& path) {
    HidPathIds ids;
    ParseHidInterfacePath(path.c_str(), &ids.vendorId, &ids.productId, &ids.interfaceNumber,
                          &ids.collectionNumber);
    return ids;
}

// Device changes as the main window would receive them.
class ChangeRecorder {
public:
    void Record(platform::DeviceChange change, const std::wstring& path) {
        std::lock_guard lock(mutex_);
        changes_.emplace_back(change, path);
    }
    // Matches the kind of change, the vendor, the interface and the collection; the product is not
    // compared.
    bool Saw(platform::DeviceChange change, int32_t interfaceNumber, int32_t collection) {
        std::lock_guard lock(mutex_);
        for (const auto& [seen, path] : changes_) {
            const HidPathIds ids = Ids(path);
            if (seen == change && ids.vendorId == kVendor &&
                ids.interfaceNumber == interfaceNumber && ids.collectionNumber == collection) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<platform::DeviceChange, std::wstring>> changes_;
};

class SimKeyboardTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.started()); }
    // As the main window opens it: the configured identity, interface 1, collection 2.
    bool OpenKeyboard() {
        return keyboard_.Open(kVendor, 1, &kProduct, 1, 2, nullptr, HidDevice::kDefaultOpenMode);
    }

    // Built in the fixture's constructor, so every test gets a fresh simulator with or without the
    // extra interfaces.
    RunningSimulator sim_{Options(GetParam())};
    HidDevice keyboard_;
};

TEST_P(SimKeyboardTest, TheIdentityFilterFindsExactlyTheControlCollection) {
    // Arguments after the vendor are the product list, its length, the interface and the
    // collection, with -1 matching any.
    const auto control = EnumerateHidInterfaces(kVendor, &kProduct, 1, 1, 2);
    ASSERT_EQ(control.size(), 1u);
    EXPECT_EQ(control[0].collectionUsagePage, 0xFF01);
    // 0x0102 is firmware {1, 2} as a major byte and a minor byte.
    EXPECT_EQ(control[0].versionNumber, 0x0102);
    EXPECT_NE(control[0].path.find(L"&mi_01&col02"), std::wstring::npos);

    const auto sameInterface = EnumerateHidInterfaces(kVendor, &kProduct, 1, 1, -1);
    ASSERT_EQ(sameInterface.size(), 2u);
    EXPECT_EQ(sameInterface[0].collectionUsagePage, 0x0C);
    // Extra interfaces: a boot keyboard (one collection, so no &col) and a mouse with a
    // look-alike vendor collection.
    EXPECT_EQ(EnumerateHidInterfaces(kVendor, nullptr, 0, -1, -1).size(), GetParam() ? 5u : 2u);
    // Interface 0 exists only when the extra interfaces are added.
    EXPECT_EQ(EnumerateHidInterfaces(kVendor, nullptr, 0, 0, -1).size(), GetParam() ? 1u : 0u);
    // With the extra interfaces a second collection 2 appears, which is why OpenKeyboard also pins
    // interface 1.
    EXPECT_EQ(EnumerateHidInterfaces(kVendor, nullptr, 0, -1, 2).size(), GetParam() ? 2u : 1u);
}

TEST_P(SimKeyboardTest, RecordsTheLightingReports) {
    ASSERT_TRUE(OpenKeyboard());
    EXPECT_EQ(keyboard_.caps().featureReportByteLength, 8);
    EXPECT_EQ(keyboard_.caps().outputReportByteLength, 8);
    const uint8_t effect[8] = {0x07, 0xFF, 0xFF, 0x05, 0x03, 0x02, 0x01, 0x00};
    const uint8_t side[8] = {0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x75, 0x00};
    ASSERT_TRUE(keyboard_.SetFeature(effect));
    ASSERT_TRUE(keyboard_.SetFeature(side));
    // The keyboard log shows the raw report as written to interface 1, while the lighting listing
    // keeps it under what it set.
    EXPECT_TRUE(AnyLineHas(sim_.Lines("read keyboard"),
                           {"\"interface\":1", "\"set_feature\"", "07 ff ff 05 03 02 01 00"}));
    const auto lighting = sim_.Lines("lighting");
    EXPECT_TRUE(AnyLineHas(lighting, {"\"effect\"", "07 ff ff 05 03 02 01 00"}));
    EXPECT_TRUE(AnyLineHas(lighting, {"\"side\"", "07 ff ff 20 00 00 75 00"}));
}

TEST_P(SimKeyboardTest, AnswersTheFirmwareVersion) {
    ASSERT_TRUE(OpenKeyboard());
    // The query is a SetFeature followed by a GetFeature of the same report; the answer comes back
    // in bytes 1 and 2 as major and minor.
    uint8_t report[8] = {0x07, 0xF1};
    ASSERT_TRUE(keyboard_.SetFeature(report));
    ASSERT_TRUE(keyboard_.GetFeature(report));
    EXPECT_EQ(report[1], 1);
    EXPECT_EQ(report[2], 2);

    // The firmware changes while the device stays open; for "1.0", 1 * 256 + 0 gives 256.
    ASSERT_TRUE(Succeeded(sim_.Control("firmware 1.0")));
    uint8_t again[8] = {0x07, 0xF1};
    ASSERT_TRUE(keyboard_.SetFeature(again));
    ASSERT_TRUE(keyboard_.GetFeature(again));
    EXPECT_EQ(again[1] * 256 + again[2], 256);
}

TEST_P(SimKeyboardTest, RefusesAnUnknownReport) {
    ASSERT_TRUE(OpenKeyboard());
    const uint8_t unknown[8] = {0x07, 0x42};
    // The refusal shows up both as SetFeature's false and as an unaccepted entry in the keyboard
    // log, where the unset bytes show as zeros.
    EXPECT_FALSE(keyboard_.SetFeature(unknown));
    EXPECT_TRUE(AnyLineHas(sim_.Lines("read keyboard"), {"07 42 00", "\"accepted\":false"}));
}

TEST_P(SimKeyboardTest, FactoryResetMakesTheKeyboardLeaveAndComeBack) {
    ChangeRecorder changes;
    // The monitor is registered before the reset is sent, so the removal cannot be missed.
    const auto monitor = RegisterDeviceInterfaceNotification(
        [&changes](platform::DeviceChange change, const std::wstring& path) {
            changes.Record(change, path);
        });
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(OpenKeyboard());
    // This report, written as an output report, is what makes the keyboard leave and come back.
    const uint8_t reset[8] = {0x07, 0xF0, 0xAA};
    // Write returns the number of bytes written, here the whole 8-byte report.
    EXPECT_EQ(keyboard_.Write(reset), 8);
    EXPECT_TRUE(WaitFor([&] { return changes.Saw(platform::DeviceChange::kRemoval, 1, 2); }))
        << "the keyboard never left";
    EXPECT_TRUE(WaitFor([&] { return changes.Saw(platform::DeviceChange::kArrival, 1, 2); }))
        << "the keyboard never came back";
    EXPECT_TRUE(OpenKeyboard());
    EXPECT_TRUE(sim_.Lines("lighting").empty());
}

TEST_P(SimKeyboardTest, UnplugAndPlugOnCommand) {
    // Unplugging removes the keyboard's socket, so opening it fails and "tap" commands are refused
    // until "plug".
    ASSERT_TRUE(Succeeded(sim_.Control("unplug")));
    EXPECT_FALSE(Exists(sim_.HidSocket("keyboard-if1.sock")));
    EXPECT_FALSE(OpenKeyboard());
    EXPECT_FALSE(Succeeded(sim_.Control("tap A")));
    ASSERT_TRUE(Succeeded(sim_.Control("plug")));
    EXPECT_TRUE(OpenKeyboard());
}

TEST_P(SimKeyboardTest, TheVirtualDeviceIsFoundByItsFixedAttributes) {
    std::unique_ptr<platform::IHidHandle> handle;
    // The device is found by its attributes alone; its 64-byte output report tells it apart from
    // the keyboard.
    ASSERT_TRUE(FindVirtualHidDevice(handle));
    platform::HidCaps caps;
    ASSERT_TRUE(handle->GetCaps(caps));
    EXPECT_EQ(caps.outputReportByteLength, 64);
}

TEST_P(SimKeyboardTest, TheProgramsVirtualOutputReachesTheSystemAndIsReleasedWhenItGoes) {
    std::unique_ptr<platform::IHidHandle> handle;
    ASSERT_TRUE(FindVirtualHidDevice(handle));
    VHidev output;
    output.SetHandle(std::move(handle));
    // With nothing held, ReleaseAll sends nothing the virtual log would show.
    ASSERT_TRUE(output.ReleaseAll());
    EXPECT_TRUE(sim_.Lines("read virtual").empty());  // nothing was held: nothing to see

    EXPECT_TRUE(output.SendUsage(0x07, 0xE1, true));  // Left Shift
    EXPECT_TRUE(output.SendUsage(0x07, 0x04, true));  // A
    EXPECT_TRUE(output.SendUsage(0x07, 0x04, false));
    EXPECT_TRUE(output.SendUsage(0x05, 0x01, true));  // bit 1: the descriptor's Button 2
    EXPECT_TRUE(output.SendUsage(0x01, 0x30, true));  // X
    EXPECT_TRUE(output.SendUsage(0x0C, 0xE9, true));  // Volume Up
    EXPECT_TRUE(output.SendUsage(0x01, 0x82, true));  // System Sleep
    const auto produced = sim_.Lines("read virtual");
    // Only the first three lines are in a fixed order; the others may appear anywhere.
    ASSERT_GE(produced.size(), 3u);
    EXPECT_NE(produced[0].find("\"name\":\"Left Shift\",\"down\":true"), std::string::npos);
    EXPECT_NE(produced[1].find("\"name\":\"A\",\"down\":true"), std::string::npos);
    EXPECT_NE(produced[2].find("\"name\":\"A\",\"down\":false"), std::string::npos);
    EXPECT_TRUE(AnyLineHas(produced, {"\"button\":2", "\"down\":true"}));
    EXPECT_TRUE(AnyLineHas(produced, {"\"kind\":\"motion\"", "\"x\":48"}));
    EXPECT_TRUE(AnyLineHas(produced, {"\"name\":\"Volume Up\"", "\"down\":true"}));
    EXPECT_TRUE(AnyLineHas(produced, {"\"name\":\"System Sleep\"", "\"down\":true"}));

    // A is not among the keys checked below, because it was already released.
    output.CloseHandle();  // as a program that dies with keys held
    const auto releasedByTheDevice = [&](const std::string& what) {
        return AnyLineHas(sim_.Lines("read virtual"), {what, "\"down\":false", "writer gone"});
    };
    for (const char* what : {"\"name\":\"Left Shift\"", "\"button\":2", "\"name\":\"Volume Up\"",
                             "\"name\":\"System Sleep\""}) {
        // The device itself writes the release, marked "writer gone", for each key still held when
        // the last handle closed.
        EXPECT_TRUE(WaitFor([&] { return releasedByTheDevice(what); })) << what;
    }
}

// As a kernel device is closed only by its last user: a writer that goes while another stays
// releases nothing, since the other may hold keys through the same device.
TEST_P(SimKeyboardTest, TheVirtualDeviceLetsGoOnlyWhenItsLastWriterGoes) {
    std::unique_ptr<platform::IHidHandle> first;
    std::unique_ptr<platform::IHidHandle> second;
    // Two handles to the same device, as two writers would have.
    ASSERT_TRUE(FindVirtualHidDevice(first));
    ASSERT_TRUE(FindVirtualHidDevice(second));
    VHidev holder;
    holder.SetHandle(std::move(first));
    VHidev other;
    other.SetHandle(std::move(second));
    ASSERT_TRUE(holder.SendUsage(0x0C, 0xE9, true));  // Volume Up
    ASSERT_TRUE(other.SendUsage(0x07, 0x04, true));   // A
    holder.CloseHandle();
    ASSERT_TRUE(other.SendUsage(0x07, 0x05, true));  // seen after the first writer's close
    // The first writer's close must release nothing while the second handle stays open.
    EXPECT_FALSE(AnyLineHas(sim_.Lines("read virtual"), {"writer gone"}));

    other.CloseHandle();
    // Once the last writer goes, every held key is released, whichever handle pressed it.
    for (const char* what : {"\"name\":\"Volume Up\"", "\"name\":\"A\"", "\"name\":\"B\""}) {
        EXPECT_TRUE(WaitFor([&] {
            return AnyLineHas(sim_.Lines("read virtual"), {what, "\"down\":false", "writer gone"});
        })) << what;
    }
}

// Names the two instances after the parameter: the control interface alone, or all interfaces.
INSTANTIATE_TEST_SUITE_P(Interfaces, SimKeyboardTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "AllInterfaces" : "ControlInterface");
});

}  // namespace
}  // namespace sim::testing
