#pragma once

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>

#include "driver/core/EventLoop.h"
#include "driver/core/FilterServer.h"
#include "platform/SocketHidServer.h"
#include "sim/ControlCommands.h"
#include "sim/ControlServer.h"
#include "sim/FilterTrace.h"
#include "sim/Keyboard.h"
#include "sim/VirtualDevice.h"

namespace sim {

// An unrelated HID device (a mouse of another maker) that refuses every report: it only
// arrives and leaves.
class OtherDevice : public platform::ISocketHidBehaviour {
public:
    int OnSetFeature(const std::vector<uint8_t>&) override { return EPIPE; }
    int OnGetFeature(uint8_t, uint16_t, std::vector<uint8_t>&) override { return EPIPE; }
    int OnWrite(const std::vector<uint8_t>&) override { return EPIPE; }
};

using drivercore::FilterServer;

struct SimulatorOptions {
    std::string root;  // VHID_ROOT
    KeyboardIdentity keyboard;
    FirmwareVersion firmware;
    bool extraInterfaces = false;
    // How long a keyboard takes to come back after the factory reset.
    std::chrono::milliseconds restartDelay{1000};
};

// The whole simulated hardware in one folder: the keyboard and the virtual device under
// hid/, the filter driver on vhidflt and the control socket. Start() claims the folder (a
// lock file held for the simulator's life) and creates the sockets; Run() serves them until
// Stop(); the destructor removes them.
class Simulator : private ISimControl {
public:
    static constexpr const char* kControlSocketName = "control";
    static constexpr const char* kLockFileName = "vhidsim.lock";
    static constexpr const char* kVirtualDeviceSocketName = "vhidev.sock";
    static constexpr const char* kOtherDeviceSocketName = "other.sock";

    explicit Simulator(SimulatorOptions options);
    ~Simulator() override;

    // False, with a trace saying why, when the folder is owned by another live simulator or a
    // socket cannot be created.
    bool Start();
    void Run();
    // Any thread: makes Run() return.
    void Stop() { loop_.Quit(); }
    // Run() also returns when `fd` becomes readable (a signalfd, say).
    void StopWhenReadable(int fd);

private:
    bool ClaimFolder();
    void ScheduleRestart();

    bool KeyboardPlugged() const override { return keyboard_.plugged(); }
    void InjectKey(uint32_t code, bool pressed) override;
    bool PlugKeyboard() override;
    void UnplugKeyboard() override;
    KeyboardControl& keyboardControl() override { return keyboard_.control(); }
    const SimLog& log() const override { return log_; }
    std::vector<FilterKeyRecord> DivertedKeys() const override;
    void DropFilterClients() override { filter_.DropClients(); }
    bool PlugOtherDevice() override;
    void StallVirtualDevice(std::chrono::milliseconds ms) override { virtualDevice_.Stall(ms); }
    void LeaveKeyboard();

    const SimulatorOptions options_;
    int lockFd_ = -1;
    uint64_t plugGeneration_ = 0;  // a manual plug or unplug cancels a pending restart
    SimLog log_;
    EventLoop loop_;
    Keyboard keyboard_;
    VirtualDevice virtualDevice_;
    std::unique_ptr<platform::SocketHidServer> virtualServer_;
    OtherDevice otherDevice_;
    std::unique_ptr<platform::SocketHidServer> otherServer_;

    FilterTrace filterTrace_{log_};
    FilterServer filter_;
    ControlServer control_;
};

}  // namespace sim
