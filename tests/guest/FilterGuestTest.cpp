#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "EmulatedKeyboard.h"
#include "GuestDaemons.h"
#include "GuestSupport.h"
#include "KeyLog.h"
#include "engine/FilterChannel.h"

// vhidflt against the real kernel: a uhid keyboard with the configured identity and two
// interfaces (a boot keyboard; a consumer control beside the vendor collection) stands in for
// the keyboard; the program's FilterChannel is the client; the pass-through devices are what
// the system reads.
namespace guest {
namespace {

constexpr uint32_t kA = 0x70004;
constexpr uint32_t kB = 0x70005;
constexpr uint32_t kBrowserHome = 0xC0223;  // above 0xFF: listed as itself
constexpr uint32_t kVolumeUp = 0xC00E9;
constexpr const char* kPassThrough = "vhidflt: ";
constexpr const char* kKeyboardName = "vhk test keyboard";

bool SawKey(const std::vector<input_event>& events, uint16_t key) {
    return std::any_of(events.begin(), events.end(), [key](const input_event& event) {
        return event.type == EV_KEY && event.code == key;
    });
}

class FilterGuestTest : public testing::Test {
protected:
    void SetUp() override {
        if (::access("/dev/uinput", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "no /dev/uinput here";
        }
    }
    Daemons daemons_;
    EmulatedKeyboard keyboard_;
};

TEST_F(FilterGuestTest, KeysReachTheChannelDivertedOnesAreWithheldOthersPass) {
    ASSERT_TRUE(keyboard_.Plug());
    ASSERT_TRUE(daemons_.StartVhidflt());
    EventReader system(kPassThrough, 2);
    ASSERT_TRUE(system.ok());
    KeyLog log;
    FilterChannel channel;
    channel.AddObserver(&log, &KeyLog::OnKey);
    channel.Device().Open();
    ASSERT_TRUE(channel.StartMonitor());
    const auto list = DivertedList({kB, kBrowserHome});
    channel.Device().Request(filterproto::kSetDivertedKeys, list.data(), list.size(), nullptr, 0);

    keyboard_.Tap(0x04);
    EXPECT_TRUE(log.WaitFor(kA, true));
    EXPECT_TRUE(log.WaitFor(kA, false));
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_A, 1));
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_A, 0));

    keyboard_.Tap(0x05);
    keyboard_.TapConsumer(0x223);
    keyboard_.TapConsumer(0xE9);
    EXPECT_TRUE(log.WaitFor(kB, true));
    EXPECT_TRUE(log.WaitFor(kB, false));
    EXPECT_TRUE(log.WaitFor(kBrowserHome, true));
    EXPECT_TRUE(log.WaitFor(kVolumeUp, true));
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_VOLUMEUP, 1));
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_VOLUMEUP, 0));
    EXPECT_FALSE(SawKey(system.events(), KEY_B));
    EXPECT_FALSE(SawKey(system.events(), KEY_HOMEPAGE));
}

TEST_F(FilterGuestTest, KillingTheClientRestoresEveryKey) {
    ASSERT_TRUE(keyboard_.Plug());
    ASSERT_TRUE(daemons_.StartVhidflt());
    EventReader system(kPassThrough, 2);
    const std::string ready = daemons_.root() + "/client-ready";
    const pid_t client = Spawn("/proc/self/exe", {"--divert-b", ready});
    ASSERT_TRUE(WaitUntil([&] { return ::access(ready.c_str(), F_OK) == 0; }));
    keyboard_.Tap(0x05);
    keyboard_.Tap(0x04);
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_A, 0));
    EXPECT_FALSE(SawKey(system.events(), KEY_B));

    StopProcess(client, SIGKILL);
    EXPECT_TRUE(WaitUntil([&] {
        keyboard_.Tap(0x05);
        return system.WaitFor(EV_KEY, KEY_B, 1, 200ms);
    }));
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_B, 0));
}

TEST_F(FilterGuestTest, AKeyHeldWhileTheDaemonStartsDoesNotStick) {
    ASSERT_TRUE(keyboard_.Plug());
    EventReader direct(kKeyboardName, 2);
    keyboard_.Press(0x04);
    ASSERT_TRUE(direct.WaitFor(EV_KEY, KEY_A, 1));
    ASSERT_TRUE(daemons_.StartVhidflt());
    std::this_thread::sleep_for(300ms);  // the daemon looks at the held key meanwhile
    keyboard_.ReleaseKeys();
    EXPECT_TRUE(direct.WaitFor(EV_KEY, KEY_A, 0));  // the release went where the press went
    EventReader system(kPassThrough, 2);
    ASSERT_TRUE(system.ok());
    EXPECT_TRUE(direct.HeldKeys().empty());
    EXPECT_TRUE(system.HeldKeys().empty());
    keyboard_.Tap(0x06);
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_C, 0));
}

TEST_F(FilterGuestTest, UnplugReleasesPassedKeysAndTheReturningKeyboardIsFiltered) {
    ASSERT_TRUE(keyboard_.Plug());
    ASSERT_TRUE(daemons_.StartVhidflt());
    EventReader system(kPassThrough, 2);
    keyboard_.Press(0x04);
    ASSERT_TRUE(system.WaitFor(EV_KEY, KEY_A, 1));
    keyboard_.Unplug();
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_A, 0));
    EXPECT_TRUE(system.HeldKeys().empty());
    ASSERT_TRUE(keyboard_.Plug());
    // Until the daemon has the returning node, taps go to the system directly.
    EXPECT_TRUE(WaitUntil([&] {
        keyboard_.Tap(0x06);
        return system.WaitFor(EV_KEY, KEY_C, 1, 200ms);
    }));
}

TEST_F(FilterGuestTest, ADaemonKilledLeavesNoGrabAndNoKeyHeld) {
    ASSERT_TRUE(keyboard_.Plug());
    ASSERT_TRUE(daemons_.StartVhidflt());
    EventReader system(kPassThrough, 2);
    keyboard_.Press(0x04);
    ASSERT_TRUE(system.WaitFor(EV_KEY, KEY_A, 1));
    daemons_.Kill("vhidflt", SIGKILL);
    // The kernel takes the pass-through device away, and every key it held with it.
    EXPECT_TRUE(WaitUntil([] { return EventNodesNamed(kPassThrough).empty(); }));
    keyboard_.ReleaseKeys();
    EventReader direct(kKeyboardName, 2);
    keyboard_.Tap(0x06);
    EXPECT_TRUE(direct.WaitFor(EV_KEY, KEY_C, 1));  // nobody holds the grab
}

// The daemon stops reading while A is down; A comes up and typing goes on far beyond the
// kernel's buffer for the node, so the release of A is lost in the overflow. Once the daemon
// reads again it must find A no longer held and let it go in the system.
TEST_F(FilterGuestTest, AReleaseLostInAnOverflowStillReachesTheSystem) {
    ASSERT_TRUE(keyboard_.Plug());
    ASSERT_TRUE(daemons_.StartVhidflt());
    EventReader system(kPassThrough, 2);
    ASSERT_TRUE(system.ok());
    keyboard_.Press(0x04);
    ASSERT_TRUE(system.WaitFor(EV_KEY, KEY_A, 1));
    const pid_t daemon = daemons_.Pid("vhidflt");
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    keyboard_.ReleaseKeys();
    for (int i = 0; i < 1000; ++i) {
        keyboard_.Tap(0x05);
    }
    ASSERT_EQ(::kill(daemon, SIGCONT), 0);
    EXPECT_TRUE(system.WaitFor(EV_KEY, KEY_A, 0));
    EXPECT_TRUE(WaitUntil([&] {
        system.Drain(50ms);
        return system.HeldKeys().empty();
    }));
}

}  // namespace

// The client that is killed: diverts B, says so through a file, then waits to die.
int DivertB(const char* readyFile) {
    FilterChannel channel;
    channel.Device().Open();
    const auto list = DivertedList({kB});
    if (!channel.Device().Call(filterproto::kSetDivertedKeys, list.data(),
                               static_cast<uint32_t>(list.size()), 0)) {
        return 1;
    }
    std::ofstream(readyFile) << "ready\n";
    for (;;) {
        ::pause();
    }
}

}  // namespace guest
