#pragma once

#include "driver/core/EventLoop.h"
#include "driver/core/UhidNode.h"
#include "driver/core/VirtualInputReport.h"

namespace vhidev {

// The virtual HID device: two uhid devices, both vendor 0xDEED product 0xFEED. The first has
// only the vendor collection the program writes its 64-byte reports to; the second has the
// keyboard, mouse, consumer and system collections whose input reports carry them to the
// system. Kept apart so that UHID_CLOSE on the first means the last writer went away: on one
// device, any reader of the input nodes (a desktop always has one) would keep it open.
class VirtualHidDaemon {
public:
    explicit VirtualHidDaemon(drivercore::EventLoop& loop) : loop_(loop) {}
    ~VirtualHidDaemon();  // Stop()

    bool Start();
    // Releases everything held and removes both devices.
    void Stop();

private:
    void OnControlEvent();
    void OnInputEvent();
    void OnOutput(const uhid_event& event);
    void AnswerFeatureRequest(drivercore::UhidNode& node, const uhid_event& event);
    void ReleaseAll();
    void Send(const std::vector<drivercore::VirtualInputReports::Report>& inputs);
    void TraceInputRefusals(bool sent);

    drivercore::EventLoop& loop_;
    drivercore::UhidNode control_;
    drivercore::UhidNode input_;
    drivercore::VirtualInputReports reports_;  // what went out on input_
    bool inputRefused_ = false;
};

}  // namespace vhidev
