#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/UniqueFd.h"

// A real USB keyboard for the guest: a configfs gadget on the dummy host controller, so the
// kernel enumerates it through usbcore and usbhid, and its hidraw nodes sit below a USB
// interface and a USB device as they do for the keyboard on a user's machine. Interface 0 is a
// boot keyboard; interface 1 is a consumer control beside the vendor collection that takes the
// report-id-7 feature and output reports.
//
// The gadget's function driver (f_hid) answers GET_REPORT itself, and in the 6.1 kernel with
// zeros; SET_REPORT and output reports of interface 1 come to us through its character device.
namespace guest {

struct GadgetIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;  // bcdDevice, BCD
};

class UsbGadgetKeyboard {
public:
    UsbGadgetKeyboard() = default;
    ~UsbGadgetKeyboard();
    UsbGadgetKeyboard(const UsbGadgetKeyboard&) = delete;
    UsbGadgetKeyboard& operator=(const UsbGadgetKeyboard&) = delete;

    // Builds the gadget in configfs, unbound; "" on success, else what failed.
    std::string Build(const GadgetIdentity& identity);
    // Binds the gadget to the first USB device controller (the host sees it plugged in),
    // or unbinds it (unplugged). "" on success, else what failed.
    std::string Plug();
    std::string Unplug();
    // Unbinds and takes the gadget out of configfs.
    void Tear();

    // Input reports of interface 0 (boot keyboard: modifiers, reserved, six key slots) and of
    // interface 1's consumer collection (id 1, one 16-bit usage). False when the host did not
    // take the report in time.
    bool Press(uint8_t usage) { return Send(keys_, {0, 0, usage, 0, 0, 0, 0, 0}); }
    bool ReleaseKeys() { return Send(keys_, {0, 0, 0, 0, 0, 0, 0, 0}); }
    bool Tap(uint8_t usage) { return Press(usage) && ReleaseKeys(); }
    bool TapConsumer(uint16_t usage);

    // The next SET_REPORT (feature or output) the host sent to interface 1, as it came.
    std::optional<std::vector<uint8_t>> NextControlReport(std::chrono::milliseconds limit);

private:
    static bool Send(const platform::UniqueFd& fd, const std::vector<uint8_t>& report);
    std::string AddFunction(const std::string& name, const std::vector<uint8_t>& descriptor,
                            bool keyboard);
    std::string OpenFunctionNodes();

    std::string root_;  // the gadget's configfs folder; "" when there is none
    std::vector<std::string> functions_;
    platform::UniqueFd keys_;
    platform::UniqueFd control_;
};

}  // namespace guest
