/*
 * Runs the program's driver installation against a real kernel's uhid. Each test begins with no
 * virtual device and with a private daemon root where no daemons run. The tests check that
 * InstallDrivers starts the daemons and opens the device, that a repeated install or remove
 * succeeds, and which exit codes devcon.exe gives for bad packages and wrong hardware ids.
 * TearDown removes the device and closes the handle, so no test leaves state behind for the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <pugixml.hpp>

#include "GuestDaemons.h"
#include "GuestSupport.h"
#include "app/DriverInstall.h"
#include "driver/devcon/DaemonControl.h"
#include "engine/VHidev.h"
#include "platform/ProgramDir.h"

// The program's driver installation against the real kernel: with the daemons stopped,
// InstallDrivers runs devcon.exe, which starts them, and then finds the virtual device.
namespace guest {
namespace {

// Counts hidraw nodes whose uevent line names vhidev. If /sys/class/hidraw is missing, the
// error_code stops the loop, so the count stays 0 and nothing throws.
int VirtualDeviceCount() {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/hidraw", error)) {
        std::ifstream uevent(entry.path() / "device" / "uevent");
        for (std::string line; std::getline(uevent, line);) {
            count += line == "HID_NAME=vhidev";
        }
    }
    return count;
}

class DevconGuestTest : public testing::Test {
protected:
    void SetUp() override {
        if (::access("/dev/uhid", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "no /dev/uhid here";
        }
        platform::SetProgramDirectoryForTesting(pugi::as_wide(ProgramDir()));
        // Precondition: no virtual device is left over from an earlier test.
        ASSERT_TRUE(WaitUntil([] { return !devcon::VirtualDevicePresent(); }));
    }
    void TearDown() override {
        RemoveVirtualDevice();
        VHidev::Instance().CloseHandle();
        platform::SetProgramDirectoryForTesting({});
    }
    Daemons daemons_;  // none started: a private $VHID_ROOT
    const std::string devcon_ = DriverDir() + "/devcon.exe";
    const std::string package_ = DriverDir() + "/vhidflt.inf";
};

TEST_F(DevconGuestTest, InstallDriversStartsTheDaemonsAndOpensTheVirtualDevice) {
    EXPECT_TRUE(InstallDrivers());
    EXPECT_TRUE(VHidev::Instance().HasHandle());
    EXPECT_TRUE(VHidev::Instance().ReleaseAll());
    EXPECT_TRUE(WaitUntil([&] { return ::access(daemons_.filterSocket().c_str(), F_OK) == 0; }));

    // A second install while the device exists still exits 0, and it must not add a second vhidev
    // node.
    EXPECT_EQ(RunToEnd(devcon_, {"install", package_, "root\\vhidev"}), 0);  // again: nothing new
    EXPECT_EQ(VirtualDeviceCount(), 1);

    EXPECT_TRUE(RemoveVirtualDevice());
    EXPECT_TRUE(WaitUntil([] { return !devcon::VirtualDevicePresent(); }));
    // Removing the device also takes the filter daemon's socket away.
    EXPECT_NE(::access(daemons_.filterSocket().c_str(), F_OK), 0);
    EXPECT_EQ(RunToEnd(devcon_, {"remove", "root\\vhidev"}), 0);  // again: nothing to stop
}

TEST_F(DevconGuestTest, ABrokenPackageOrCommandLineFailsWithAMessage) {
    const std::string broken = daemons_.root() + "/broken.inf";
    std::ofstream(broken) << "[Daemons]\n../../bin/sh\n";
    // A daemon entry written as a relative path and one naming no known daemon both give exit code
    // 1. A hardware id other than root\vhidev gives 2, and none of these creates the device.
    EXPECT_EQ(RunToEnd(devcon_, {"install", broken, "root\\vhidev"}), 1);
    const std::string missing = daemons_.root() + "/missing.inf";
    std::ofstream(missing) << "[Daemons]\nnot-a-daemon\n";
    EXPECT_EQ(RunToEnd(devcon_, {"install", missing, "root\\vhidev"}), 1);
    EXPECT_EQ(RunToEnd(devcon_, {"install", package_, "root\\other"}), 2);
    EXPECT_FALSE(devcon::VirtualDevicePresent());
}

}  // namespace
}  // namespace guest
