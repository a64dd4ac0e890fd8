// The simulated keyboard and virtual device, driven through the program's socket HID handles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "SimFixture.h"
#include "platform/linux/SocketHidHandle.h"

namespace sim::testing {
namespace {

constexpr std::size_t kControlCollection = 1;  // the second, as config.xml says (subdevice 2)

SimulatorOptions QuickRestartWithFirmware12() {
    SimulatorOptions options;
    options.firmware = {1, 2};
    options.restartDelay = std::chrono::milliseconds(300);
    return options;
}

bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

class SimKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.started()); }
    std::unique_ptr<platform::IHidHandle> OpenControl() {
        return platform::OpenSocketHid(sim_.HidSocket("keyboard-if1.sock"), kControlCollection);
    }

    RunningSimulator sim_{QuickRestartWithFirmware12()};
};

TEST_F(SimKeyboardTest, ShowsTheConfiguredIdentityAndControlCollection) {
    const auto handle = OpenControl();
    ASSERT_TRUE(handle);
    platform::HidAttributes attributes;
    ASSERT_TRUE(handle->GetAttributes(attributes));
    EXPECT_EQ(attributes.vendorId, 0x1A2C);
    EXPECT_EQ(attributes.productId, 0x0E24);
    platform::HidCaps caps;
    ASSERT_TRUE(handle->GetCaps(caps));
    EXPECT_EQ(caps.featureReportByteLength, 8);
    EXPECT_EQ(caps.outputReportByteLength, 8);
    EXPECT_EQ(caps.usagePage, 0xFF01);
    EXPECT_FALSE(platform::OpenSocketHid(sim_.HidSocket("keyboard-if1.sock"), 2));
}

TEST_F(SimKeyboardTest, RecordsTheLightingReports) {
    const auto handle = OpenControl();
    ASSERT_TRUE(handle);
    const uint8_t effect[8] = {0x07, 0xFF, 0xFF, 0x05, 0x03, 0x02, 0x01, 0x00};
    const uint8_t side[8] = {0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x75, 0x00};
    ASSERT_TRUE(handle->SetFeature(effect, 8));
    ASSERT_TRUE(handle->SetFeature(side, 8));
    EXPECT_TRUE(AnyLineHas(sim_.Lines("read keyboard"),
                           {"\"request\":\"set_feature\"", "07 ff ff 05 03 02 01 00"}));
    const auto lighting = sim_.Lines("lighting");
    EXPECT_TRUE(AnyLineHas(lighting, {"\"effect\"", "07 ff ff 05 03 02 01 00"}));
    EXPECT_TRUE(AnyLineHas(lighting, {"\"side\"", "07 ff ff 20 00 00 75 00"}));
}

TEST_F(SimKeyboardTest, AnswersTheFirmwareVersion) {
    const auto handle = OpenControl();
    ASSERT_TRUE(handle);
    uint8_t report[8] = {0x07, 0xF1};
    ASSERT_TRUE(handle->SetFeature(report, 8));
    ASSERT_TRUE(handle->GetFeature(report, 8));
    EXPECT_EQ(report[1], 1);
    EXPECT_EQ(report[2], 2);

    ASSERT_TRUE(Succeeded(sim_.Control("firmware 1.0")));
    uint8_t again[8] = {0x07, 0xF1};
    ASSERT_TRUE(handle->SetFeature(again, 8));
    ASSERT_TRUE(handle->GetFeature(again, 8));
    EXPECT_EQ(again[1] * 256 + again[2], 256);
}

TEST_F(SimKeyboardTest, RefusesAnUnknownReport) {
    const auto handle = OpenControl();
    ASSERT_TRUE(handle);
    const uint8_t unknown[8] = {0x07, 0x42};
    EXPECT_FALSE(handle->SetFeature(unknown, 8));
    EXPECT_TRUE(AnyLineHas(sim_.Lines("read keyboard"), {"07 42 00", "\"accepted\":false"}));
}

TEST_F(SimKeyboardTest, FactoryResetMakesTheKeyboardLeaveAndComeBack) {
    const std::string socket = sim_.HidSocket("keyboard-if1.sock");
    const auto handle = OpenControl();
    ASSERT_TRUE(handle);
    const uint8_t reset[8] = {0x07, 0xF0, 0xAA};
    EXPECT_EQ(handle->Write(reset, 8, 3000), 8);
    EXPECT_TRUE(WaitFor([&] { return !Exists(socket); })) << "the keyboard never left";
    EXPECT_TRUE(WaitFor([&] { return Exists(socket); })) << "the keyboard never came back";
    EXPECT_TRUE(OpenControl());
}

TEST_F(SimKeyboardTest, UnplugAndPlugOnCommand) {
    const std::string socket = sim_.HidSocket("keyboard-if1.sock");
    ASSERT_TRUE(Succeeded(sim_.Control("unplug")));
    EXPECT_FALSE(Exists(socket));
    EXPECT_FALSE(OpenControl());
    EXPECT_FALSE(Succeeded(sim_.Control("tap A")));
    ASSERT_TRUE(Succeeded(sim_.Control("plug")));
    EXPECT_TRUE(OpenControl());
}

TEST_F(SimKeyboardTest, TheExtraInterfacesAppearOnlyWhenAskedFor) {
    EXPECT_FALSE(Exists(sim_.HidSocket("keyboard-if0.sock")));
    SimulatorOptions options;
    options.extraInterfaces = true;
    RunningSimulator full(options);
    ASSERT_TRUE(full.started());
    EXPECT_TRUE(Exists(full.HidSocket("keyboard-if0.sock")));
    const auto lookAlike = platform::OpenSocketHid(full.HidSocket("keyboard-if2.sock"), 1);
    ASSERT_TRUE(lookAlike);
    const uint8_t effect[8] = {0x07, 0xFF, 0xFF, 0x05};
    EXPECT_FALSE(lookAlike->SetFeature(effect, 8));
    EXPECT_TRUE(full.Lines("lighting").empty());
}

class VirtualDeviceTest : public SimKeyboardTest {
protected:
    std::unique_ptr<platform::IHidHandle> OpenVirtual() {
        return platform::OpenSocketHid(sim_.HidSocket(Simulator::kVirtualDeviceSocketName), 0);
    }
    static std::vector<uint8_t> Report(uint8_t subReport, std::vector<uint8_t> payload) {
        std::vector<uint8_t> report(64, 0);
        report[0] = 0x05;
        report[1] = subReport;
        std::copy(payload.begin(), payload.end(), report.begin() + 2);
        return report;
    }
};

TEST_F(VirtualDeviceTest, IsFoundByItsFixedAttributes) {
    const auto handle = OpenVirtual();
    ASSERT_TRUE(handle);
    platform::HidAttributes attributes;
    platform::HidCaps caps;
    ASSERT_TRUE(handle->GetAttributes(attributes));
    ASSERT_TRUE(handle->GetCaps(caps));
    EXPECT_EQ(attributes.vendorId, 0xDEED);
    EXPECT_EQ(attributes.productId, 0xFEED);
    EXPECT_EQ(caps.usagePage, 0xFF00);
    EXPECT_EQ(caps.usage, 0x01);
    EXPECT_EQ(caps.outputReportByteLength, 64);
}

TEST_F(VirtualDeviceTest, DecodesReportsAndReleasesWhenTheWriterGoes) {
    auto handle = OpenVirtual();
    ASSERT_TRUE(handle);
    std::vector<uint8_t> keys(33, 0);
    keys[1 + 0xE1 / 8] = 0x02;  // Left Shift
    keys[1] = 0x10;             // A
    const std::vector<std::vector<uint8_t>> reports = {
        Report(1, keys), Report(2, {0x02, 0x30}), Report(3, {0xE9, 0x00}), Report(4, {0x82, 0x00})};
    for (const auto& report : reports) {
        ASSERT_EQ(handle->Write(report.data(), report.size(), 3000), 64);
    }
    const auto produced = sim_.Lines("read virtual");
    EXPECT_TRUE(AnyLineHas(produced, {"\"name\":\"A\"", "\"down\":true"}));
    EXPECT_TRUE(AnyLineHas(produced, {"\"name\":\"Left Shift\"", "\"down\":true"}));
    EXPECT_TRUE(AnyLineHas(produced, {"\"button\":1", "\"down\":true"}));
    EXPECT_TRUE(AnyLineHas(produced, {"\"kind\":\"motion\"", "\"x\":48"}));
    EXPECT_TRUE(AnyLineHas(produced, {"\"name\":\"Volume Up\"", "\"down\":true"}));
    EXPECT_TRUE(AnyLineHas(produced, {"\"name\":\"System Sleep\"", "\"down\":true"}));

    handle.reset();
    EXPECT_TRUE(WaitFor([&] {
        return AnyLineHas(sim_.Lines("read virtual"),
                          {"\"name\":\"A\"", "\"down\":false", "writer gone"});
    }));
    EXPECT_TRUE(
        AnyLineHas(sim_.Lines("read virtual"), {"\"name\":\"Volume Up\"", "\"down\":false"}));
}

}  // namespace
}  // namespace sim::testing
