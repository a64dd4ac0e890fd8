/*
 * Runs the Linux platform's device monitor against a socket folder in a temporary directory and a
 * SocketHidServer serving kVendorControl. Its two top-level collections give two paths per event.
 * ChangeLog gathers, under a mutex, the callbacks the monitor makes on its own thread. The tests
 * wait on it for arrivals after a server starts and for removals after it stops. Udev watching is
 * off and the hidraw folders are never created, so only socket devices can be reported.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "FakeSocketDevice.h"
#include "SampleDescriptors.h"
#include "fakes/TempFolder.h"
#include "platform/SocketHidServer.h"
#include "platform/linux/LinuxHidPlatform.h"

namespace {

using platform::DeviceChange;

// Only reached when an expected change never comes.
constexpr auto kPatience = std::chrono::seconds(10);

// Equality is defaulted, so a whole list of changes can be compared in one EXPECT_EQ.
struct Change {
    DeviceChange change;
    std::wstring path;
    bool operator==(const Change&) const = default;
};

// Collects what the monitor reports on its thread.
class ChangeLog {
public:
    platform::DeviceChangeCallback Callback() {
        // Runs on the monitor's thread. Each change is appended under the lock, and every waiter
        // is woken to recheck the count.
        return [this](DeviceChange change, const std::wstring& path) {
            std::lock_guard lock(mutex_);
            changes_.push_back({change, path});
            arrived_.notify_all();
        };
    }
    // The first `count` changes, once that many came (fewer if they never do).
    std::vector<Change> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Waits at most kPatience. The whole log is returned, which may hold more than `count`
        // changes, so comparing it with an expected list also catches extra changes.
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
        // Points the hidraw scan at sys and dev folders that these tests never create.
        config.hidraw = {dir_ / "sys", dir_ / "dev"};
        config.socketFolder = socketFolder;
        config.watchUdev = false;
        return platform::CreateLinuxHidPlatform(config);
    }

    bool StartMonitor() {
        monitor_ = platform_->CreateMonitor();
        return monitor_->Start(log_.Callback());
    }

    std::vector<Change> Expected(DeviceChange change) {
        std::vector<Change> changes;
        // One path per collection, col01 then col02. Vendor and product appear in lowercase hex,
        // and the socket path follows "#sock:", widened one byte per character.
        for (const wchar_t* collection : {L"&col01", L"&col02"}) {
            changes.push_back({change, L"\\\\?\\hid#vid_1a2c&pid_0e24" + std::wstring(collection) +
                                           L"#sock:" +
                                           std::wstring(socket_.begin(), socket_.end()) +
                                           L"#{4d1e55b2-f16f-11cf-88cb-001111000030}"});
        }
        return changes;
    }

    std::vector<Change> ArrivalThenRemoval() {
        std::vector<Change> changes = Expected(DeviceChange::kArrival);
        for (const Change& removal : Expected(DeviceChange::kRemoval)) {
            changes.push_back(removal);
        }
        return changes;
    }

    // Members are built in declaration order: folder_, socket_ and platform_ all depend on dir_,
    // and server_ needs device_ built first. In reverse order, server_ is destroyed first and
    // monitor_ before log_.
    fakes::TempFolder dir_;
    const std::string folder_ = dir_ / "hid";
    const std::string socket_ = folder_ + "/kbd.sock";
    const std::unique_ptr<platform::IHidPlatform> platform_ = Platform(folder_);
    ChangeLog log_;  // outlives the monitor that calls it
    std::unique_ptr<platform::IDeviceMonitor> monitor_;
    testing_support::FakeSocketDevice device_;
    platform::SocketHidServer server_{socket_, TwoCollections(), device_};
};

TEST_F(LinuxDeviceMonitorTest, ReportsSocketDevicesComingAndGoing) {
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(StartMonitor());
    ASSERT_TRUE(server_.Start());
    EXPECT_EQ(log_.WaitFor(2), Expected(DeviceChange::kArrival));
    server_.Stop();
    EXPECT_EQ(log_.WaitFor(4), ArrivalThenRemoval());
}

TEST_F(LinuxDeviceMonitorTest, RemovalCarriesThePathsOfTheLastListing) {
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(StartMonitor());
    // The device is listed once before the stop, so the removal is expected to carry those two
    // listed paths.
    ASSERT_EQ(platform_->ListInterfaces()->size(), 2u);
    server_.Stop();
    EXPECT_EQ(log_.WaitFor(2), Expected(DeviceChange::kRemoval));
}

TEST_F(LinuxDeviceMonitorTest, HearsTheFolderAppearLater) {
    ASSERT_TRUE(StartMonitor());
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(server_.Start());
    EXPECT_EQ(log_.WaitFor(2), Expected(DeviceChange::kArrival));
    server_.Stop();
    // Found once, whether by the folder's first scan or by its watch, then gone.
    EXPECT_EQ(log_.WaitFor(4), ArrivalThenRemoval());
}

TEST_F(LinuxDeviceMonitorTest, IgnoresFilesThatAreNotDevices) {
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(StartMonitor());
    // A regular file with a .sock name, then a plain file, then the first file's removal, all
    // before the server starts.
    std::ofstream(folder_ + "/notes.sock") << "not a socket";
    std::ofstream(folder_ + "/notes.txt") << "x";
    std::filesystem::remove(folder_ + "/notes.sock");
    ASSERT_TRUE(server_.Start());
    // The device's arrival comes after the files' events: nothing came before it.
    EXPECT_EQ(log_.WaitFor(2), Expected(DeviceChange::kArrival));
}

TEST_F(LinuxDeviceMonitorTest, FailsWhenNothingCanBeWatched) {
    // The socket folder's parent does not exist, so Start is expected to fail.
    const auto monitor = Platform(dir_ / "no/such/hid")->CreateMonitor();
    EXPECT_FALSE(monitor->Start(log_.Callback()));
}

TEST_F(LinuxDeviceMonitorTest, StopsCleanlyWhileDevicesComeAndGo) {
    std::filesystem::create_directories(folder_);
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(StartMonitor());
        ASSERT_TRUE(server_.Start());
        // Destroys the monitor while the server is still up, five times over, before each stop.
        monitor_.reset();
        server_.Stop();
    }
}

}  // namespace
