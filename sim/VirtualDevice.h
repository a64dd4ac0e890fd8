#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

#include "driver/core/VirtualOutput.h"
#include "platform/SocketHidServer.h"
#include "sim/SimLog.h"

namespace sim {

using drivercore::InputEvent;
using drivercore::VirtualOutputState;

// The virtual output device's collection: turns each 64-byte report into input events on the
// log's virtual channel, and lets go of everything held when its last writer goes away.
class VirtualDevice : public platform::ISocketHidBehaviour {
public:
    explicit VirtualDevice(SimLog& log) : log_(log) {}

    int OnSetFeature(const std::vector<uint8_t>& report) override;
    int OnGetFeature(uint8_t reportId, uint16_t length, std::vector<uint8_t>& report) override;
    int OnWrite(const std::vector<uint8_t>& report) override;
    void OnLastWriterGone() override;
    // Takes no report for `ms` from now: a device (or daemon) that stops reading for a while.
    void Stall(std::chrono::milliseconds ms);

private:
    void Publish(const std::vector<InputEvent>& events, const char* cause);

    SimLog& log_;
    std::atomic<std::chrono::steady_clock::rep> stallUntil_{0};
    std::mutex mutex_;
    VirtualOutputState state_;
};

}  // namespace sim
