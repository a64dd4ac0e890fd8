#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "FakeSocketDevice.h"
#include "SampleDescriptors.h"
#include "TempDir.h"
#include "platform/SocketHidServer.h"
#include "platform/linux/LinuxHidPlatform.h"

namespace {

using platform::DeviceChange;
using testing_support::TempDir;

// Only reached when an expected change never comes.
constexpr auto kPatience = std::chrono::seconds(10);

struct Change {
    DeviceChange change;
    std::wstring path;
    bool operator==(const Change&) const = default;
};

// Collects what the monitor reports on its thread.
class ChangeLog {
public:
    platform::DeviceChangeCallback Callback() {
        return [this](DeviceChange change, const std::wstring& path) {
            std::lock_guard lock(mutex_);
            changes_.push_back({change, path});
            arrived_.notify_all();
        };
    }
    // The first `count` changes, once that many came (fewer if they never do).
    std::vector<Change> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, kPatience, [&] { return changes_.size() >= count; });
        return changes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Change> changes_;
};

platform::SocketHidIdentity TwoCollections() {
    platform::SocketHidIdentity identity;
    identity.vendorId = 0x1A2C;
    identity.productId = 0x0E24;
    identity.reportDescriptor = testing_support::kVendorControl;
    return identity;
}

class LinuxDeviceMonitorTest : public ::testing::Test {
protected:
    std::unique_ptr<platform::IHidPlatform> Platform(const std::string& socketFolder) {
        platform::LinuxHidConfig config;
        config.hidraw = {dir_ / "sys", dir_ / "dev"};
        config.socketFolder = socketFolder;
        config.watchUdev = false;
        return platform::CreateLinuxHidPlatform(config);
    }

    std::vector<Change> Expected(DeviceChange change, const std::string& socket) {
        std::vector<Change> changes;
        for (const wchar_t* collection : {L"&col01", L"&col02"}) {
            changes.push_back({change, L"\\\\?\\hid#vid_1a2c&pid_0e24" + std::wstring(collection) +
                                           L"#sock:" + std::wstring(socket.begin(), socket.end()) +
                                           L"#{4d1e55b2-f16f-11cf-88cb-001111000030}"});
        }
        return changes;
    }

    std::vector<Change> ArrivalThenRemoval(const std::string& socket) {
        std::vector<Change> changes = Expected(DeviceChange::kArrival, socket);
        for (const Change& removal : Expected(DeviceChange::kRemoval, socket)) {
            changes.push_back(removal);
        }
        return changes;
    }

    TempDir dir_;
    const std::string folder_ = dir_ / "hid";
    testing_support::FakeSocketDevice device_;
    ChangeLog log_;
};

TEST_F(LinuxDeviceMonitorTest, ReportsSocketDevicesComingAndGoing) {
    std::filesystem::create_directories(folder_);
    const auto platform = Platform(folder_);
    const auto monitor = platform->CreateMonitor();
    ASSERT_TRUE(monitor->Start(log_.Callback()));
    const std::string socket = folder_ + "/kbd.sock";
    platform::SocketHidServer server(socket, TwoCollections(), device_);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(log_.WaitFor(2), Expected(DeviceChange::kArrival, socket));
    server.Stop();
    EXPECT_EQ(log_.WaitFor(4), ArrivalThenRemoval(socket));
}

TEST_F(LinuxDeviceMonitorTest, RemovalCarriesThePathsOfTheLastListing) {
    std::filesystem::create_directories(folder_);
    const std::string socket = folder_ + "/kbd.sock";
    platform::SocketHidServer server(socket, TwoCollections(), device_);
    ASSERT_TRUE(server.Start());
    const auto platform = Platform(folder_);
    const auto monitor = platform->CreateMonitor();
    ASSERT_TRUE(monitor->Start(log_.Callback()));
    ASSERT_EQ(platform->ListInterfaces()->size(), 2u);
    server.Stop();
    EXPECT_EQ(log_.WaitFor(2), Expected(DeviceChange::kRemoval, socket));
}

TEST_F(LinuxDeviceMonitorTest, HearsTheFolderAppearLater) {
    const auto platform = Platform(folder_);
    const auto monitor = platform->CreateMonitor();
    ASSERT_TRUE(monitor->Start(log_.Callback()));
    std::filesystem::create_directories(folder_);
    const std::string socket = folder_ + "/kbd.sock";
    platform::SocketHidServer server(socket, TwoCollections(), device_);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(log_.WaitFor(2), Expected(DeviceChange::kArrival, socket));
    server.Stop();
    // Found once, whether by the folder's first scan or by its watch, then gone.
    EXPECT_EQ(log_.WaitFor(4), ArrivalThenRemoval(socket));
}

TEST_F(LinuxDeviceMonitorTest, IgnoresFilesThatAreNotDevices) {
    std::filesystem::create_directories(folder_);
    const auto platform = Platform(folder_);
    const auto monitor = platform->CreateMonitor();
    ASSERT_TRUE(monitor->Start(log_.Callback()));
    std::ofstream(folder_ + "/notes.sock") << "not a socket";
    std::ofstream(folder_ + "/notes.txt") << "x";
    std::filesystem::remove(folder_ + "/notes.sock");
    const std::string socket = folder_ + "/kbd.sock";
    platform::SocketHidServer server(socket, TwoCollections(), device_);
    ASSERT_TRUE(server.Start());
    // The device's arrival comes after the files' events: nothing came before it.
    EXPECT_EQ(log_.WaitFor(2), Expected(DeviceChange::kArrival, socket));
}

TEST_F(LinuxDeviceMonitorTest, FailsWhenNothingCanBeWatched) {
    const auto platform = Platform(dir_ / "no/such/hid");
    const auto monitor = platform->CreateMonitor();
    EXPECT_FALSE(monitor->Start(log_.Callback()));
}

TEST_F(LinuxDeviceMonitorTest, StopsCleanlyWhileDevicesComeAndGo) {
    std::filesystem::create_directories(folder_);
    const auto platform = Platform(folder_);
    for (int round = 0; round < 5; ++round) {
        auto monitor = platform->CreateMonitor();
        ASSERT_TRUE(monitor->Start(log_.Callback()));
        platform::SocketHidServer server(folder_ + "/kbd.sock", TwoCollections(), device_);
        ASSERT_TRUE(server.Start());
        monitor.reset();
    }
}

}  // namespace
