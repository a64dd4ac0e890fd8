/*
 * Checks that a monitor from RegisterDeviceInterfaceNotification passes each arrival and removal
 * the fake platform fires to its callback, and stops once the monitor is destroyed. It also checks
 * that a platform which cannot start watching gives no monitor and leaves none running. Recorder's
 * callback appends each change and its path to changes_, which the tests compare against the
 * expected sequence.
 */
#include <utility>

#include "hid/HidDiscovery.h"
#include "hid/HidFixture.h"

namespace {

using Change = std::pair<platform::DeviceChange, std::wstring>;

class DeviceNotificationTest : public HidFixture {
protected:
    platform::DeviceChangeCallback Recorder() {
        return [this](platform::DeviceChange change, const std::wstring& path) {
            changes_.emplace_back(change, path);
        };
    }

    std::vector<Change> changes_;
};

TEST_F(DeviceNotificationTest, DeliversArrivalsAndRemovalsUntilTheMonitorGoes) {
    auto monitor = RegisterDeviceInterfaceNotification(Recorder());
    ASSERT_NE(monitor, nullptr);
    hid_.FireArrival(L"\\\\?\\hid#vid_1a2c&pid_0e24#a");
    hid_.FireRemoval(L"\\\\?\\hid#vid_1a2c&pid_0e24#a");
    // Destroying the monitor stops delivery, so the later arrival of #b is absent from changes_.
    monitor.reset();
    hid_.FireArrival(L"\\\\?\\hid#vid_1a2c&pid_0e24#b");
    EXPECT_EQ(changes_,
              (std::vector<Change>{
                  {platform::DeviceChange::kArrival, L"\\\\?\\hid#vid_1a2c&pid_0e24#a"},
                  {platform::DeviceChange::kRemoval, L"\\\\?\\hid#vid_1a2c&pid_0e24#a"}}));
}

TEST_F(DeviceNotificationTest, NothingToWatchGivesNoMonitor) {
    hid_.SetMonitorStartFails(true);
    EXPECT_EQ(RegisterDeviceInterfaceNotification(Recorder()), nullptr);
    EXPECT_EQ(hid_.ActiveMonitorCount(), 0u);
}

}  // namespace
