/*
 * Checks the fake HID platform against its own script. It covers the path format, which scripted
 * opens are refused and with what errno, and the order in which scripted write results are used
 * up. It also checks that handles keep working after the platform object is destroyed, and that
 * monitors hear changes only between Start and destruction.
 */
#include "fakes/FakeHidPlatform.h"

#include <gtest/gtest.h>

namespace {

using fakes::FakeHidInterface;
using fakes::FakeWriteResult;
using fakes::HidCall;

TEST(FakeHidPlatformTest, MakesPathsInThePlatformForm) {
    EXPECT_EQ(fakes::MakeHidPath(0x1A2C, 0x0E24, 1, 2),
              L"\\\\?\\hid#vid_1a2c&pid_0e24&mi_01&col02#/dev/hidraw0#"
              L"{4d1e55b2-f16f-11cf-88cb-001111000030}");
    // With both numbers at -1 the &mi_ and &col parts are left out, and the node string appears as
    // given.
    EXPECT_EQ(fakes::MakeHidPath(0xDEED, 0xFEED, -1, -1, L"sock:/x"),
              L"\\\\?\\hid#vid_deed&pid_feed#sock:/x#{4d1e55b2-f16f-11cf-88cb-001111000030}");
}

// One open scenario: the two script flags, the mode passed to Open, and whether a handle should
// come back.
struct OpenCase {
    bool openFails;
    bool accessOpenFails;
    uint32_t mode;
    bool opens;
};

class FakeOpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(FakeOpenTest, RefusesTheScriptedOpens) {
    fakes::FakeHidPlatform hid;
    FakeHidInterface keyboard = fakes::MakeHidInterface(0x1A2C, 0x0E24);
    keyboard.openFails = GetParam().openFails;
    keyboard.accessOpenFails = GetParam().accessOpenFails;
    // EBUSY differs from the ENOENT default, so the errno check tells a refused open apart from an
    // unknown path.
    keyboard.openError = EBUSY;
    hid.AddInterface(keyboard);
    // Cleared first because a successful Open leaves errno alone, which is why success expects 0.
    errno = 0;
    EXPECT_EQ(hid.Open(keyboard.path, GetParam().mode) != nullptr, GetParam().opens);
    EXPECT_EQ(errno, GetParam().opens ? 0 : EBUSY);
    const auto opens = hid.Calls(HidCall::kOpen);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].openMode, GetParam().mode);
    EXPECT_EQ(opens[0].succeeded, GetParam().opens);
}

// The second case refuses even mode 0x3. The last three set accessOpenFails, so the mode alone
// decides, and only 0x3 is expected to open.
INSTANTIATE_TEST_SUITE_P(Opens, FakeOpenTest,
                         ::testing::Values(OpenCase{false, false, 0xC0000003, true},
                                           OpenCase{true, false, 0x3, false},
                                           OpenCase{false, true, 0xC0000003, false},
                                           OpenCase{false, true, 0x80000003, false},
                                           OpenCase{false, true, 0x3, true}));

TEST(FakeHidPlatformTest, UnknownPathDoesNotOpen) {
    fakes::FakeHidPlatform hid;
    EXPECT_EQ(hid.Open(L"nowhere", 0), nullptr);
    // ENOENT because the path was never added.
    EXPECT_EQ(errno, ENOENT);
}

TEST(FakeHidPlatformTest, WritesFollowTheScriptThenSucceedWhole) {
    fakes::FakeHidPlatform hid;
    FakeHidInterface keyboard = fakes::MakeHidInterface(0x1A2C, 0x0E24);
    // The first write reports 2 of its 4 bytes and the second times out. Later writes then report
    // their full length until the interface is removed.
    keyboard.writeResults = {FakeWriteResult::Written(2), FakeWriteResult::TimedOut()};
    hid.AddInterface(keyboard);
    const auto handle = hid.Open(keyboard.path, 0xC0000003);
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(handle->Write(data, 4, 3000), 2);
    EXPECT_EQ(handle->Write(data, 4, 3000), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_EQ(handle->Write(data, 3, 3000), 3);
    // After removal, the same handle's next write fails with ENODEV.
    hid.RemoveInterface(keyboard.path);
    EXPECT_EQ(handle->Write(data, 4, 3000), -1);
    EXPECT_EQ(errno, ENODEV);
    const auto writes = hid.Calls(HidCall::kWrite);
    ASSERT_EQ(writes.size(), 4u);
    // writes[2] is the third write, logged with the 3 bytes passed.
    EXPECT_EQ(writes[2].data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(writes[3].succeeded);
}

TEST(FakeHidPlatformTest, HandlesOutliveThePlatformAndRecordTheirClose) {
    auto hid = std::make_unique<fakes::FakeHidPlatform>();
    FakeHidInterface keyboard = fakes::MakeHidInterface(0x1A2C, 0x0E24);
    hid->AddInterface(keyboard);
    auto handle = hid->Open(keyboard.path, 0);
    handle.reset();
    // Resetting the handle logs exactly one close.
    EXPECT_EQ(hid->Calls(HidCall::kCloseHandle).size(), 1u);
    handle = hid->Open(keyboard.path, 0);
    // The platform object goes while a handle lives. GetCaps still succeeds, because the handle
    // holds the shared state where the interface is still listed.
    hid.reset();
    platform::HidCaps caps;
    EXPECT_TRUE(handle->GetCaps(caps));
}

TEST(FakeHidPlatformTest, MonitorsHearChangesOnlyWhileStarted) {
    fakes::FakeHidPlatform hid;
    std::vector<std::wstring> heard;
    auto monitor = hid.CreateMonitor();
    // No callback is registered before Start, so nobody hears this arrival.
    hid.FireArrival(L"early");
    ASSERT_TRUE(monitor->Start(
        [&](platform::DeviceChange, const std::wstring& path) { heard.push_back(path); }));
    EXPECT_EQ(hid.ActiveMonitorCount(), 1u);
    hid.FireRemoval(L"a");
    // Destroying the monitor erases its callback. The later arrival goes unheard and the count
    // falls to 0.
    monitor.reset();
    hid.FireArrival(L"late");
    EXPECT_EQ(heard, std::vector<std::wstring>{L"a"});
    EXPECT_EQ(hid.ActiveMonitorCount(), 0u);
}

}  // namespace
