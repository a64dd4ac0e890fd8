#include <gtest/gtest.h>

#include <sched.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "GuestDaemons.h"
#include "GuestSupport.h"
#include "engine/VHidev.h"
#include "hid/HidDiscovery.h"

// vhidev against the real kernel: what the program writes through VHidev comes out of the
// kernel's input nodes, and nothing stays held when the writer goes.
namespace guest {
namespace {

struct Usage {
    uint16_t page;
    uint16_t usage;
    uint16_t key;
};
constexpr Usage kHeldUsages[] = {
    {0x07, 0x04, KEY_A},     {0x07, 0xE1, KEY_LEFTSHIFT}, {0x0C, 0xE9, KEY_VOLUMEUP},
    {0x01, 0x81, KEY_POWER}, {0x05, 0x00, BTN_LEFT},      {0x05, 0x01, BTN_RIGHT},
};
constexpr Usage kKilledWriterUsages[] = {
    {0x07, 0x04, KEY_A},
    {0x07, 0xE1, KEY_LEFTSHIFT},
    {0x0C, 0xE9, KEY_VOLUMEUP},
    {0x05, 0x00, BTN_LEFT},
};

class VhidevGuestTest : public testing::Test {
protected:
    void SetUp() override {
        if (::access("/dev/uhid", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "no /dev/uhid here";
        }
        ASSERT_TRUE(daemons_.StartVhidev());
    }
    Daemons daemons_;
};

TEST_F(VhidevGuestTest, WritesBecomeInputEventsAndReleaseAllLetsGo) {
    VHidev vhidev;
    std::unique_ptr<platform::IHidHandle> handle;
    ASSERT_TRUE(FindVirtualHidDevice(handle));
    vhidev.SetHandle(std::move(handle));
    EventReader reader("vhidev input");
    ASSERT_TRUE(reader.ok());
    for (const Usage& usage : kHeldUsages) {
        EXPECT_TRUE(vhidev.SendUsage(usage.page, usage.usage, true));
        EXPECT_TRUE(reader.WaitFor(EV_KEY, usage.key, 1)) << "key " << usage.key;
    }
    EXPECT_TRUE(vhidev.ReleaseAll());
    for (const Usage& usage : kHeldUsages) {
        if (usage.key == KEY_VOLUMEUP) {
            continue;  // replaced by power: one consumer and one system usage at a time
        }
        EXPECT_TRUE(reader.WaitFor(EV_KEY, usage.key, 0)) << "key " << usage.key;
    }
    EXPECT_TRUE(reader.HeldKeys().empty());
}

// A key written to it goes out at once, not after the writer's next steps.
TEST_F(VhidevGuestTest, TheDaemonRunsAheadOfOrdinaryThreads) {
    EXPECT_EQ(::sched_getscheduler(daemons_.Pid("vhidev")), SCHED_FIFO);
}

TEST_F(VhidevGuestTest, AMalformedReportMovesNothing) {
    std::unique_ptr<platform::IHidHandle> handle;
    ASSERT_TRUE(FindVirtualHidDevice(handle));
    EventReader reader("vhidev input");
    uint8_t report[64] = {0x05, 0x01, 0x01, 0x10};              // keyboard with its pad byte set
    EXPECT_EQ(handle->Write(report, sizeof report, 3000), 64);  // hidraw takes anything
    report[1] = 0x09;                                           // no such sub-report
    EXPECT_EQ(handle->Write(report, sizeof report, 3000), 64);
    EXPECT_TRUE(reader.Drain().empty());
    report[1] = 0x01;
    report[2] = 0x00;
    EXPECT_EQ(handle->Write(report, sizeof report, 3000), 64);
    EXPECT_TRUE(reader.WaitFor(EV_KEY, KEY_A, 1));
    report[3] = 0x00;
    EXPECT_EQ(handle->Write(report, sizeof report, 3000), 64);
    EXPECT_TRUE(reader.WaitFor(EV_KEY, KEY_A, 0));
}

TEST_F(VhidevGuestTest, KillingTheWriterReleasesEverything) {
    EventReader reader("vhidev input");
    const pid_t writer = Spawn("/proc/self/exe", {"--hold-virtual-keys"});
    ASSERT_GT(writer, 0);
    for (const Usage& usage : kKilledWriterUsages) {
        EXPECT_TRUE(reader.WaitFor(EV_KEY, usage.key, 1)) << "key " << usage.key;
    }
    StopProcess(writer, SIGKILL);
    for (const Usage& usage : kKilledWriterUsages) {
        EXPECT_TRUE(reader.WaitFor(EV_KEY, usage.key, 0)) << "key " << usage.key;
    }
    EXPECT_TRUE(reader.HeldKeys().empty());
}

}  // namespace

// The writer that is killed: holds keys on the virtual device, then waits to die.
int HoldVirtualKeys() {
    VHidev vhidev;
    std::unique_ptr<platform::IHidHandle> handle;
    if (!FindVirtualHidDevice(handle)) {
        return 1;
    }
    vhidev.SetHandle(std::move(handle));
    for (const Usage& usage : kKilledWriterUsages) {
        vhidev.SendUsage(usage.page, usage.usage, true);
    }
    for (;;) {
        ::pause();
    }
}

}  // namespace guest
