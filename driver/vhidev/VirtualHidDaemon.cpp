#include "driver/vhidev/VirtualHidDaemon.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "driver/core/Descriptors.h"
#include "driver/core/VirtualInputReport.h"
#include "platform/Trace.h"

namespace vhidev {
namespace {

constexpr uint16_t kVendor = 0xDEED;
constexpr uint16_t kProduct = 0xFEED;

drivercore::UhidIdentity Identity(const char* name, std::vector<uint8_t> descriptor) {
    drivercore::UhidIdentity identity;
    identity.name = name;
    identity.phys = "vhidev";
    identity.vendor = kVendor;
    identity.product = kProduct;
    identity.version = 0x0100;
    identity.descriptor = std::move(descriptor);
    return identity;
}

}  // namespace

VirtualHidDaemon::~VirtualHidDaemon() {
    Stop();
}

// The input half first, so that nothing the program writes can find no way out.
bool VirtualHidDaemon::Start() {
    if (!input_.Create(Identity("vhidev input", drivercore::VirtualInputDescriptor())) ||
        !control_.Create(Identity("vhidev", drivercore::VirtualControlDescriptor()))) {
        platform::Trace("vhidev: cannot create the device through /dev/uhid: %s\n",
                        std::strerror(errno));
        return false;
    }
    loop_.Watch(control_.fd(), POLLIN, [this](short) { OnControlEvent(); });
    loop_.Watch(input_.fd(), POLLIN, [this](short) { OnInputEvent(); });
    return true;
}

void VirtualHidDaemon::Stop() {
    if (control_.fd() >= 0) {
        loop_.Unwatch(control_.fd());
        control_.Destroy();
    }
    if (input_.fd() >= 0) {
        ReleaseAll();
        loop_.Unwatch(input_.fd());
        input_.Destroy();
    }
}

void VirtualHidDaemon::OnControlEvent() {
    uhid_event event{};
    while (control_.Read(event)) {
        switch (event.type) {
            case UHID_OUTPUT:
                OnOutput(event);
                break;
            case UHID_CLOSE:
                ReleaseAll();  // the last writer went away
                break;
            case UHID_GET_REPORT:
            case UHID_SET_REPORT:
                AnswerFeatureRequest(control_, event);
                break;
            default:
                break;
        }
    }
}

void VirtualHidDaemon::OnInputEvent() {
    uhid_event event{};
    while (input_.Read(event)) {
        if (event.type == UHID_GET_REPORT || event.type == UHID_SET_REPORT) {
            AnswerFeatureRequest(input_, event);
        }
    }
}

void VirtualHidDaemon::OnOutput(const uhid_event& event) {
    const auto& output = event.u.output;
    const std::size_t size = std::min<std::size_t>(output.size, sizeof output.data);
    const auto inputs = reports_.For(output.data, size);
    if (!inputs) {
        platform::Trace("vhidev: refused a malformed report of %zu bytes\n", size);
        return;
    }
    Send(*inputs);
}

// Neither device has a feature report: every request is answered at once with EIO, so that a
// requester never waits for the kernel's time-out.
void VirtualHidDaemon::AnswerFeatureRequest(drivercore::UhidNode& node, const uhid_event& event) {
    if (event.type == UHID_GET_REPORT) {
        node.ReplyGetReport(event.u.get_report.id, EIO, {});
    } else {
        node.ReplySetReport(event.u.set_report.id, EIO);
    }
}

void VirtualHidDaemon::ReleaseAll() {
    Send(reports_.Release());
}

void VirtualHidDaemon::Send(const std::vector<drivercore::VirtualInputReports::Report>& inputs) {
    for (const auto& input : inputs) {
        const bool sent = input_.SendInput(input);
        if (!sent) {
            reports_.Forget();
        }
        TraceInputRefusals(sent);
    }
}

// A device that refuses one report refuses the next ones as well: the trace says when the
// refusals begin and when they end, not once a key.
void VirtualHidDaemon::TraceInputRefusals(bool sent) {
    const bool refused = !sent;
    if (refused == inputRefused_) {
        return;
    }
    inputRefused_ = refused;
    if (inputRefused_) {
        platform::Trace("vhidev: the input device refuses reports (%s); keys are lost\n",
                        std::strerror(errno));
    } else {
        platform::Trace("vhidev: the input device takes reports again\n");
    }
}

}  // namespace vhidev
