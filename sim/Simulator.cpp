/*
 * Builds the whole simulated hardware under one root folder and drives it from a single event
 * loop. Start() creates the folders, takes an exclusive lock file, then plugs the keyboard and
 * opens the virtual-device, control and filter sockets in that order. The control socket reaches
 * the keyboard, filter driver and devices through the private ISimControl methods. A keyboard
 * reset posts ScheduleRestart onto the loop, which plans an unplug and a replug. plugGeneration_
 * is shared by those timers and by the manual plug calls, so a manual call cancels a pending
 * restart.
 */
#include "sim/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/core/Descriptors.h"
#include "platform/FilterProtocol.h"
#include "platform/SocketHidProtocol.h"
#include "platform/Trace.h"

namespace sim {

using namespace drivercore;  // the descriptors
namespace {

constexpr uint16_t kVirtualVendorId = 0xDEED;
constexpr uint16_t kVirtualProductId = 0xFEED;
constexpr uint16_t kOtherVendorId = 0x046D;
constexpr uint16_t kOtherProductId = 0xC077;
// The keyboard acknowledges the reset report before it drops off the bus.
constexpr std::chrono::milliseconds kResetLeaveDelay{20};

// Every device socket (keyboard, virtual device, other device) lives in this subfolder of the
// root.
std::string HidFolder(const std::string& root) {
    return root + "/" + sockhid::kHidFolder;
}

platform::SocketHidIdentity VirtualIdentity() {
    platform::SocketHidIdentity identity;
    identity.vendorId = kVirtualVendorId;
    identity.productId = kVirtualProductId;
    identity.versionNumber = 0x0100;
    identity.reportDescriptor = VirtualDeviceDescriptor();
    return identity;
}

platform::SocketHidIdentity OtherIdentity() {
    platform::SocketHidIdentity identity;
    identity.vendorId = kOtherVendorId;
    identity.productId = kOtherProductId;
    identity.versionNumber = 0x0100;
    identity.reportDescriptor = BootKeyboardCollection();
    return identity;
}

// An existing folder counts as success, so a second simulator on the same root gets past here and
// is stopped only by the lock.
bool MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    platform::Trace("vhidsim: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

// Members are built in declaration order, so log_ and loop_ exist before keyboard_ and
// filterTrace_ takes them. The reset callback only posts, so ScheduleRestart runs later on the
// loop, after the keyboard's own handling of the reset.
Simulator::Simulator(SimulatorOptions options)
    : options_(std::move(options)),
      keyboard_(HidFolder(options_.root), options_.keyboard, options_.extraInterfaces, log_,
                [this] { loop_.Post([this] { ScheduleRestart(); }); }),
      virtualDevice_(log_),
      filter_(loop_, filterTrace_),
      control_(loop_, *this) {
    keyboard_.control().SetFirmwareVersion(options_.firmware);
}

// The control and filter servers close first, so no client command can reach the keyboard or
// filter driver while the devices are taken down.
Simulator::~Simulator() {
    control_.Close();
    filter_.Close();
    keyboard_.Unplug();
    if (virtualServer_) {
        virtualServer_->Stop();
    }
    otherServer_.reset();
    if (lockFd_ >= 0) {
        close(lockFd_);  // the lock file stays: removing it would race a simulator starting now
    }
}

// flock with LOCK_NB fails at once instead of waiting when another process holds the lock. The
// lock lasts as long as lockFd_ stays open, and the destructor closes it.
bool Simulator::ClaimFolder() {
    if (!MakeFolder(options_.root) || !MakeFolder(HidFolder(options_.root))) {
        return false;
    }
    const std::string lockPath = options_.root + "/" + kLockFileName;
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        platform::Trace("vhidsim: %s is in use by another simulator\n", options_.root.c_str());
        return false;
    }
    return true;
}

// The && chain stops at the first failure, so a later socket is never created after an earlier one
// fails.
bool Simulator::Start() {
    if (!loop_.ok() || !ClaimFolder()) {
        return false;
    }
    const std::string virtualPath = HidFolder(options_.root) + "/" + kVirtualDeviceSocketName;
    virtualServer_ =
        std::make_unique<platform::SocketHidServer>(virtualPath, VirtualIdentity(), virtualDevice_);
    // The filter socket last: its appearance tells the waiting scripts everything is up.
    return keyboard_.Plug() && virtualServer_->Start() &&
           control_.Listen(options_.root + "/" + kControlSocketName) &&
           filter_.Listen(options_.root + "/" + filterproto::kSocketName);
}

void Simulator::Run() {
    loop_.Run();
}

void Simulator::StopWhenReadable(int fd) {
    loop_.Watch(fd, POLLIN, [this](short) { loop_.Quit(); });
}

// Worked case: a reset stamps generation 3. The keyboard leaves after 20 ms and comes back after
// restartDelay (1000 ms by default). If PlugKeyboard runs in between, the counter becomes 4 and
// both timers find a mismatch and do nothing.
void Simulator::ScheduleRestart() {
    const uint64_t generation = ++plugGeneration_;
    loop_.After(kResetLeaveDelay, [this, generation] {
        if (generation == plugGeneration_) {
            LeaveKeyboard();
        }
    });
    loop_.After(options_.restartDelay, [this, generation] {
        if (generation == plugGeneration_) {
            keyboard_.Plug();
        }
    });
}

void Simulator::InjectKey(uint32_t code, bool pressed) {
    filter_.driver().InjectKey(code, pressed);
}

// Bumping the generation voids any restart timers still pending, so a later timer cannot unplug
// this fresh plug.
bool Simulator::PlugKeyboard() {
    ++plugGeneration_;
    return keyboard_.Plug();
}

void Simulator::UnplugKeyboard() {
    ++plugGeneration_;
    LeaveKeyboard();
}

// The filter driver is told after the unplug, so it never sees the keyboard as present after it
// has gone.
void Simulator::LeaveKeyboard() {
    keyboard_.Unplug();
    filter_.driver().KeyboardGone();
}

// Each call makes the device leave and arrive again, so every call is one arrival.
bool Simulator::PlugOtherDevice() {
    // The old server is destroyed before the new one starts, because both use the same socket
    // path.
    otherServer_.reset();
    otherServer_ = std::make_unique<platform::SocketHidServer>(
        HidFolder(options_.root) + "/" + kOtherDeviceSocketName, OtherIdentity(), otherDevice_);
    return otherServer_->Start();
}

std::vector<FilterKeyRecord> Simulator::DivertedKeys() const {
    return filter_.driver().DivertedKeys();
}

}  // namespace sim
