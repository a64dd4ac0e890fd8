#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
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
// through vhidflt, the program's FilterChannel and VHidev, and vhidev; and beside them a peer,
// (4) Debian's interception-tools re-mapping A to B. A figure, printed as
// "latency figure: ..."; nothing here is timed to pass or fail. The guest script runs it twice:
// on wall time, where TCG's cost of each switch between processes swamps the work and moves
// by 2x from one boot to the next, and on instruction-counted time (qemu -icount, one
// instruction a nanosecond: VHK_GUEST_CLOCK names it), which counts the work done on the path,
// the kernel's included, and repeats to the microsecond.
namespace guest {
namespace {

constexpr int kRounds = 30;
constexpr const char* kCopyLoopName = "latency copy loop";
constexpr const char* kPeerName = "latency interception-tools";
constexpr const char* kInterception = "/usr/bin/interception";  // "intercept" upstream
constexpr const char* kInterceptionUinput = "/usr/bin/uinput";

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

// The baseline: grab the node, copy every event to a uinput device, nothing else. It runs in
// a process of its own, as vhidflt does: under TCG a switch between address spaces costs more
// than one between threads, and the baseline must pay what the daemon pays.
class CopyLoop {
public:
    bool Start(const std::string& node) {
        platform::UniqueFd source(::open(node.c_str(), O_RDONLY | O_CLOEXEC));
        platform::UniqueFd sink(::open("/dev/uinput", O_WRONLY | O_CLOEXEC));
        if (!source.valid() || !sink.valid() || ::ioctl(source.get(), EVIOCGRAB, 1) != 0 ||
            !CreateSink(sink.get())) {
            return false;
        }
        child_ = ::fork();
        if (child_ == 0) {
            Copy(source.get(), sink.get());
        }
        return child_ > 0;
    }
    ~CopyLoop() {
        if (child_ > 0) {
            StopProcess(child_, SIGKILL);
        }
    }

private:
    static bool CreateSink(int sink) {
        ::ioctl(sink, UI_SET_EVBIT, EV_KEY);
        ::ioctl(sink, UI_SET_EVBIT, EV_MSC);
        ::ioctl(sink, UI_SET_MSCBIT, MSC_SCAN);
        for (int key = KEY_ESC; key <= KEY_KPDOT; ++key) {
            ::ioctl(sink, UI_SET_KEYBIT, key);
        }
        uinput_setup setup{};
        setup.id.bustype = BUS_VIRTUAL;
        std::snprintf(setup.name, sizeof setup.name, "%s", kCopyLoopName);
        return ::ioctl(sink, UI_DEV_SETUP, &setup) == 0 && ::ioctl(sink, UI_DEV_CREATE) == 0;
    }
    [[noreturn]] static void Copy(int source, int sink) {
        for (;;) {
            input_event events[64];
            const ssize_t got = ::read(source, events, sizeof events);
            if (got <= 0) {
                ::_exit(0);
            }
            (void)!::write(sink, events, static_cast<std::size_t>(got));
        }
    }
    pid_t child_ = -1;
};

// The peer, as its users run it: interception -g <node> | <plugin> | uinput -d <node>, with a
// plugin that turns A into B (InterceptionAToB.cpp, beside this binary). uinput also takes a
// description with a name alone (-c), which tells its copy of the keyboard from the keyboard.
class InterceptionTools {
public:
    explicit InterceptionTools(const std::string& folder) : folder_(folder) {}
    bool Start(const std::string& node) {
        const std::string description = folder_ + "/latency-peer.yaml";
        std::ofstream(description) << "NAME: " << kPeerName << "\n";
        const std::string plugin = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                   "guest_interception_a_to_b";
        pids_ = SpawnPipeline({{kInterception, "-g", node},
                               {plugin},
                               {kInterceptionUinput, "-d", node, "-c", description}});
        return pids_.size() == 3;
    }
    ~InterceptionTools() {
        for (const pid_t pid : pids_) {
            StopProcess(pid, SIGTERM);
        }
    }

private:
    std::string folder_;
    std::vector<pid_t> pids_;
};

// The program's observer: B comes out of the virtual device as Z; every key's arrival time
// is kept for the stage figures.
class Remapper {
public:
    explicit Remapper(VHidev& vhidev) : vhidev_(vhidev) {}
    int32_t OnKey(uint16_t page, uint16_t usage, bool pressed) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (page == 0x07 && usage == 0x05) {
            vhidev_.SendUsage(0x07, 0x1D, pressed);
        }
        std::lock_guard lock(mutex_);
        arrivals_.push_back(now);
        return 0;
    }
    // The arrival of the key event numbered `index` (from 0), once it has come.
    std::optional<timespec> Arrival(std::size_t index) const {
        std::optional<timespec> arrival;
        WaitUntil([&] {
            std::lock_guard lock(mutex_);
            if (index < arrivals_.size()) {
                arrival = arrivals_[index];
            }
            return arrival.has_value();
        });
        return arrival;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return arrivals_.size();
    }

private:
    VHidev& vhidev_;
    mutable std::mutex mutex_;
    std::vector<timespec> arrivals_;
};

double Microseconds(const timespec& from, const timespec& to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e6 +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e3;
}

timespec AsTimespec(const timeval& time) {
    return {time.tv_sec, time.tv_usec * 1000};
}

double Median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// The thread that writes the keyboard's reports stands in for the hardware, which takes no
// CPU time from the code that handles a key. At the lowest priority, whatever a report wakes
// runs before the writer gets back to its own waiting; at the same priority, the scheduler may
// finish the writer's system call and poll first, and count them into a path.
class LowestPriority {
public:
    LowestPriority() { ::setpriority(PRIO_PROCESS, thread_, 19); }
    ~LowestPriority() { ::setpriority(PRIO_PROCESS, thread_, previous_); }

private:
    const id_t thread_ = static_cast<id_t>(::gettid());
    const int previous_ = ::getpriority(PRIO_PROCESS, thread_);
};

// Times of one path over presses and releases: from the keyboard's report to the program's
// observer (when there is one) and to the event on `reader`.
struct Stages {
    std::vector<double> toObserver;
    std::vector<double> toEvent;
    bool complete = false;
};

Stages Measure(EmulatedKeyboard& keyboard, EventReader& reader, uint8_t usage, uint16_t key,
               const Remapper* observer = nullptr) {
    Stages stages;
    const LowestPriority writer;
    const std::size_t firstArrival = observer ? observer->count() : 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const int pressed : {1, 0}) {
            timespec start{};
            ::clock_gettime(CLOCK_MONOTONIC, &start);
            pressed ? keyboard.Press(usage) : keyboard.ReleaseKeys();
            const auto event = reader.WaitForEvent(EV_KEY, key, pressed);
            if (!event) {
                return stages;
            }
            stages.toEvent.push_back(Microseconds(start, AsTimespec(event->time)));
            if (observer) {
                const auto arrival = observer->Arrival(firstArrival + stages.toObserver.size());
                if (!arrival) {
                    return stages;
                }
                stages.toObserver.push_back(Microseconds(start, *arrival));
            }
        }
    }
    stages.complete = true;
    return stages;
}

// Whether a path carries the key yet: a process that grabs the keyboard may not have done so
// when its device appears. Taps until one comes through, then forgets what came.
bool CarriesKeys(EmulatedKeyboard& keyboard, EventReader& reader, uint8_t usage, uint16_t key) {
    const bool carries = WaitUntil([&] {
        keyboard.Tap(usage);
        return reader.WaitFor(EV_KEY, key, 1, 100ms);
    });
    reader.Drain();
    return carries;
}

// A path through processes of its own from the keyboard's letter-key node to a device named
// `deviceName` (Path: started with the node, stopped when it goes), A in and `key` out; complete
// once the path's device is gone again.
template <typename Path, typename... Arguments>
Stages ThroughProcesses(EmulatedKeyboard& keyboard, const char* deviceName, uint16_t key,
                        const Arguments&... arguments) {
    Stages stages;
    {
        Path path(arguments...);
        if (path.Start(LetterKeyNode())) {
            EventReader reader(deviceName);
            if (reader.ok() && CarriesKeys(keyboard, reader, 0x04, key)) {
                stages = Measure(keyboard, reader, 0x04, key);
            }
        }
    }
    stages.complete =
        stages.complete && WaitUntil([&] { return EventNodesNamed(deviceName).empty(); });
    return stages;
}

TEST(LatencyGuestTest, SideBySideFigure) {
    if (::access("/dev/uinput", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no /dev/uinput here";
    }
    ASSERT_EQ(::access(kInterception, X_OK), 0) << "no interception-tools in the guest";
    ASSERT_EQ(::access(kInterceptionUinput, X_OK), 0) << "no interception-tools in the guest";
    Daemons daemons;
    EmulatedKeyboard keyboard;
    ASSERT_TRUE(keyboard.Plug());
    ASSERT_TRUE(WaitUntil([] { return !LetterKeyNode().empty(); }));

    const Stages baseline = ThroughProcesses<CopyLoop>(keyboard, kCopyLoopName, KEY_A);
    const Stages peer =
        ThroughProcesses<InterceptionTools>(keyboard, kPeerName, KEY_B, daemons.root());

    // The program as it runs: monitoring every key, B diverted.
    ASSERT_TRUE(daemons.StartVhidev());
    ASSERT_TRUE(daemons.StartVhidflt());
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
    EventReader passed("vhidflt: ", 2);
    const Stages passThrough = Measure(keyboard, passed, 0x04, KEY_A, &remapper);
    EventReader virtualKeys("vhidev input");
    const Stages remapped = Measure(keyboard, virtualKeys, 0x05, KEY_Z, &remapper);
    channel.StopMonitor();

    ASSERT_TRUE(baseline.complete);
    ASSERT_TRUE(peer.complete);
    ASSERT_TRUE(passThrough.complete);
    ASSERT_TRUE(remapped.complete);
    const double copy = Median(baseline.toEvent);
    const double pass = Median(passThrough.toEvent);
    const double remap = Median(remapped.toEvent);
    const char* clock = std::getenv("VHK_GUEST_CLOCK");
    std::printf(
        "latency figure (median of %d presses and releases, microseconds, %s): "
        "copy loop %.0f; pass-through %.0f (%.2fx, goal 1.5x); re-mapped %.0f (%.2fx, goal "
        "2x)\n",
        2 * kRounds, clock ? clock : "qemu TCG wall time", copy, pass, pass / copy, remap,
        remap / copy);
    std::printf(
        "latency figure, stages (medians, microseconds): keyboard to the program's observer "
        "%.0f; re-mapped key from keyboard to observer %.0f, to the virtual device's event "
        "%.0f\n",
        Median(passThrough.toObserver), Median(remapped.toObserver), remap);
    const double interception = Median(peer.toEvent);
    std::printf(
        "latency figure, a peer beside it (median, microseconds, %s): interception-tools "
        "(interception -g | plugin | uinput -d) A->B %.0f (%.2fx the copy loop; %.2fx our "
        "re-mapped key)\n",
        clock ? clock : "qemu TCG wall time", interception, interception / copy,
        interception / remap);
}

}  // namespace
}  // namespace guest
