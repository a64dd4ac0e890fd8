/*
 * Assembles the simulated keyboard from socket HID servers, one per offered interface, all sharing
 * the configured vendor, product and firmware version. Interfaces() lists what is offered: the
 * control interface served by KeyboardControl and, with extra interfaces, two RefusingInterface
 * objects. Plug() starts one server per entry and unwinds all of them if any fails. The Keyboard
 * owns the behaviour objects, and the servers get them as raw pointers. Unplug(), which the
 * destructor also calls, stops and destroys the servers.
 */
#include "sim/Keyboard.h"

#include <algorithm>

#include "driver/core/Descriptors.h"
#include "platform/Trace.h"

namespace sim {

using namespace drivercore;  // the descriptors

Keyboard::Keyboard(std::string hidFolder, KeyboardIdentity identity, bool extraInterfaces,
                   SimLog& log, std::function<void()> onReset)
    : hidFolder_(std::move(hidFolder)),
      identity_(identity),
      extraInterfaces_(extraInterfaces),
      control_(log, identity.interfaceNumber, std::move(onReset)) {
    // Takes the first two interface numbers that differ from the control interface's: control 1
    // gives 0 and 2, control 0 gives 1 and 2.
    for (int number = 0; extraInterfaces_ && others_.size() < 2; ++number) {
        if (number != identity_.interfaceNumber) {
            others_.push_back(std::make_unique<RefusingInterface>(log, number));
        }
    }
}

Keyboard::~Keyboard() {
    Unplug();
}

std::vector<Keyboard::OfferedInterface> Keyboard::Interfaces() {
    std::vector<OfferedInterface> offered;
    offered.push_back({static_cast<uint8_t>(identity_.interfaceNumber),
                       ControlInterfaceDescriptor(identity_.collection), &control_});
    if (extraInterfaces_) {
        // One report descriptor made of two collections, a mouse followed by the vendor control
        // collection.
        std::vector<uint8_t> lookAlike = MouseCollection(1);
        const Descriptor vendor = VendorControlCollection();
        lookAlike.insert(lookAlike.end(), vendor.begin(), vendor.end());
        // Indexing others_ relies on the constructor having created two entries whenever
        // extraInterfaces_ is set.
        offered.push_back({static_cast<uint8_t>(others_[0]->interfaceNumber()),
                           BootKeyboardCollection(), others_[0].get()});
        offered.push_back(
            {static_cast<uint8_t>(others_[1]->interfaceNumber()), lookAlike, others_[1].get()});
    }
    return offered;
}

platform::SocketHidIdentity Keyboard::IdentityOf(const OfferedInterface& interface,
                                                 uint8_t interfaceCount) const {
    const FirmwareVersion version = control_.firmwareVersion();
    platform::SocketHidIdentity identity;
    identity.vendorId = identity_.vendorId;
    identity.productId = identity_.productId;
    // Firmware 1.2 gives versionNumber 0x0102. The version is read only here, at plug time, so a
    // later SetFirmwareVersion shows only after the keyboard is plugged again.
    identity.versionNumber = static_cast<uint16_t>(version.major << 8 | version.minor);
    identity.hasInterfaceNumber = true;
    identity.interfaceNumber = interface.number;
    identity.interfaceCount = interfaceCount;
    identity.reportDescriptor = interface.descriptor;
    return identity;
}

bool Keyboard::Plug() {
    if (plugged()) {
        return true;
    }
    const std::vector<OfferedInterface> offered = Interfaces();
    uint8_t interfaceCount = 2;  // a keyboard with one interface would carry no &mi_ part
    for (const OfferedInterface& interface : offered) {
        // The count is one past the highest number offered, but at least 2: interfaces 0, 1 and 2
        // give 3, and a lone control interface 0 still gives 2.
        interfaceCount = std::max<uint8_t>(interfaceCount, interface.number + 1);
    }
    for (const OfferedInterface& interface : offered) {
        // For example, the folder plus "/keyboard-if2.sock" for interface 2.
        const std::string path =
            hidFolder_ + "/keyboard-if" + std::to_string(interface.number) + ".sock";
        auto server = std::make_unique<platform::SocketHidServer>(
            path, IdentityOf(interface, interfaceCount), *interface.behaviour);
        if (!server->Start()) {
            platform::Trace("vhidsim: cannot offer the keyboard at %s\n", path.c_str());
            // Stops the servers already started, so a failed plug leaves plugged() false.
            Unplug();
            return false;
        }
        servers_.push_back(std::move(server));
    }
    return true;
}

void Keyboard::Unplug() {
    // Each server is stopped before clear() destroys it.
    for (auto& server : servers_) {
        server->Stop();
    }
    servers_.clear();
}

}  // namespace sim
