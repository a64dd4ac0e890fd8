#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "EmulatedKeyboard.h"
#include "GuestDaemons.h"
#include "GuestSupport.h"
#include "engine/FilterChannel.h"
#include "engine/VHidev.h"
#include "hid/HidDiscovery.h"

// The side-by-side latency figure, all in one guest run: from a key report written to the
// emulated keyboard to the key event the system reads, (1) through a plain evdev-to-uinput
// copy loop, the baseline; (2) through vhidflt's pass-through device; (3) for a re-mapped key,
// through vhidflt, the program's FilterChannel and VHidev, and vhidev. A figure, printed as
// "latency figure: ..."; nothing here is timed to pass or fail.
namespace guest {
namespace {

constexpr int kRounds = 30;
constexpr const char* kCopyLoopName = "latency copy loop";

// The keyboard's node with letter keys (the boot keyboard interface).
std::string LetterKeyNode() {
    for (const std::string& node : EventNodesNamed("vhk test keyboard")) {
        platform::UniqueFd fd(::open(node.c_str(), O_RDONLY | O_CLOEXEC));
        uint8_t keys[KEY_MAX / 8 + 1] = {};
        if (fd.valid() && ::ioctl(fd.get(), EVIOCGBIT(EV_KEY, sizeof keys), keys) >= 0 &&
            (keys[KEY_A / 8] & (1 << (KEY_A % 8)))) {
            return node;
        }
    }
    return {};
}

// The baseline: grab the node, copy every event to a uinput device, nothing else.
class CopyLoop {
public:
    bool Start(const std::string& node) {
        source_.Reset(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        sink_.Reset(::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (!source_.valid() || !sink_.valid() || ::ioctl(source_.get(), EVIOCGRAB, 1) != 0) {
            return false;
        }
        ::ioctl(sink_.get(), UI_SET_EVBIT, EV_KEY);
        ::ioctl(sink_.get(), UI_SET_EVBIT, EV_MSC);
        ::ioctl(sink_.get(), UI_SET_MSCBIT, MSC_SCAN);
        for (int key = KEY_ESC; key <= KEY_KPDOT; ++key) {
            ::ioctl(sink_.get(), UI_SET_KEYBIT, key);
        }
        uinput_setup setup{};
        setup.id.bustype = BUS_VIRTUAL;
        std::snprintf(setup.name, sizeof setup.name, "%s", kCopyLoopName);
        if (::ioctl(sink_.get(), UI_DEV_SETUP, &setup) != 0 ||
            ::ioctl(sink_.get(), UI_DEV_CREATE) != 0) {
            return false;
        }
        thread_ = std::thread([this] { Copy(); });
        return true;
    }
    ~CopyLoop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    void Copy() {
        while (!stop_) {
            pollfd entry{source_.get(), POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0) {
                continue;
            }
            input_event events[64];
            const ssize_t got = ::read(source_.get(), events, sizeof events);
            if (got > 0) {
                (void)!::write(sink_.get(), events, static_cast<std::size_t>(got));
            }
        }
    }
    platform::UniqueFd source_;
    platform::UniqueFd sink_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// The program's re-mapped key: B comes out of the virtual device as Z.
class Remapper {
public:
    explicit Remapper(VHidev& vhidev) : vhidev_(vhidev) {}
    int32_t OnKey(uint16_t page, uint16_t usage, bool pressed) {
        if (page == 0x07 && usage == 0x05) {
            vhidev_.SendUsage(0x07, 0x1D, pressed);
        }
        return 0;
    }

private:
    VHidev& vhidev_;
};

double Microseconds(const timespec& from, const timeval& to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e6 + static_cast<double>(to.tv_usec) -
           static_cast<double>(from.tv_nsec) / 1e3;
}

// Median time from the keyboard's report to the event on `reader`, over presses and
// releases; a negative value when an event did not come.
double MedianLatency(EmulatedKeyboard& keyboard, EventReader& reader, uint8_t usage, uint16_t key) {
    std::vector<double> samples;
    for (int round = 0; round < kRounds; ++round) {
        for (const int pressed : {1, 0}) {
            timespec start{};
            ::clock_gettime(CLOCK_MONOTONIC, &start);
            pressed ? keyboard.Press(usage) : keyboard.ReleaseKeys();
            const auto event = reader.WaitForEvent(EV_KEY, key, pressed);
            if (!event) {
                return -1;
            }
            samples.push_back(Microseconds(start, event->time));
        }
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

TEST(LatencyGuestTest, SideBySideFigure) {
    if (::access("/dev/uinput", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no /dev/uinput here";
    }
    Daemons daemons;
    EmulatedKeyboard keyboard;
    ASSERT_TRUE(keyboard.Plug());
    ASSERT_TRUE(WaitUntil([] { return !LetterKeyNode().empty(); }));

    double baseline = 0;
    {
        CopyLoop loop;
        ASSERT_TRUE(loop.Start(LetterKeyNode()));
        EventReader copies(kCopyLoopName);
        ASSERT_TRUE(copies.ok());
        baseline = MedianLatency(keyboard, copies, 0x04, KEY_A);
    }
    ASSERT_TRUE(WaitUntil([] { return EventNodesNamed(kCopyLoopName).empty(); }));

    ASSERT_TRUE(daemons.StartVhidev());
    ASSERT_TRUE(daemons.StartVhidflt());
    EventReader passed("vhidflt: ", 2);
    const double passThrough = MedianLatency(keyboard, passed, 0x04, KEY_A);

    VHidev vhidev;
    std::unique_ptr<platform::IHidHandle> handle;
    ASSERT_TRUE(FindVirtualHidDevice(handle));
    vhidev.SetHandle(std::move(handle));
    Remapper remapper(vhidev);
    FilterChannel channel;
    channel.AddObserver(&remapper, &Remapper::OnKey);
    channel.Device().Open();
    ASSERT_TRUE(channel.StartMonitor());
    const auto list = DivertedList({0x70005});
    channel.Device().Request(filterproto::kSetDivertedKeys, list.data(), list.size(), nullptr, 0);
    EventReader virtualKeys("vhidev input");
    const double remapped = MedianLatency(keyboard, virtualKeys, 0x05, KEY_Z);
    channel.StopMonitor();

    ASSERT_GT(baseline, 0);
    ASSERT_GT(passThrough, 0);
    ASSERT_GT(remapped, 0);
    std::printf(
        "latency figure (median of %d presses and releases, microseconds, qemu TCG): "
        "copy loop %.0f; pass-through %.0f (%.2fx, goal 1.5x); re-mapped %.0f (%.2fx, goal "
        "2x)\n",
        2 * kRounds, baseline, passThrough, passThrough / baseline, remapped, remapped / baseline);
}

}  // namespace
}  // namespace guest
