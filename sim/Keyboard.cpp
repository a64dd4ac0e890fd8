#include "sim/Keyboard.h"

#include <algorithm>

#include "platform/Trace.h"
#include "sim/Descriptors.h"

namespace sim {

Keyboard::Keyboard(std::string hidFolder, KeyboardIdentity identity, bool extraInterfaces,
                   SimLog& log, std::function<void()> onReset)
    : hidFolder_(std::move(hidFolder)),
      identity_(identity),
      extraInterfaces_(extraInterfaces),
      control_(log, identity.interfaceNumber, std::move(onReset)) {
    for (int number = 0; extraInterfaces_ && others_.size() < 2; ++number) {
        if (number != identity_.interfaceNumber) {
            others_.push_back(std::make_unique<RefusingInterface>(log, number));
        }
    }
}

Keyboard::~Keyboard() {
    Unplug();
}

std::vector<Keyboard::InterfaceSpec> Keyboard::Interfaces() {
    std::vector<InterfaceSpec> specs;
    specs.push_back({static_cast<uint8_t>(identity_.interfaceNumber),
                     ControlInterfaceDescriptor(identity_.collection), &control_});
    if (extraInterfaces_) {
        std::vector<uint8_t> lookAlike = MouseCollection(1);
        const Descriptor vendor = VendorControlCollection();
        lookAlike.insert(lookAlike.end(), vendor.begin(), vendor.end());
        specs.push_back({static_cast<uint8_t>(others_[0]->interfaceNumber()),
                         BootKeyboardCollection(), others_[0].get()});
        specs.push_back(
            {static_cast<uint8_t>(others_[1]->interfaceNumber()), lookAlike, others_[1].get()});
    }
    return specs;
}

bool Keyboard::Plug() {
    if (plugged()) {
        return true;
    }
    const std::vector<InterfaceSpec> specs = Interfaces();
    const FirmwareVersion version = control_.firmwareVersion();
    uint8_t interfaceCount = 2;
    for (const InterfaceSpec& spec : specs) {
        interfaceCount = std::max<uint8_t>(interfaceCount, spec.number + 1);
    }
    for (const InterfaceSpec& spec : specs) {
        platform::SocketHidIdentity identity;
        identity.vendorId = identity_.vendorId;
        identity.productId = identity_.productId;
        identity.versionNumber = static_cast<uint16_t>(version.major << 8 | version.minor);
        identity.hasInterfaceNumber = true;
        identity.interfaceNumber = spec.number;
        identity.interfaceCount = interfaceCount;
        identity.reportDescriptor = spec.descriptor;
        const std::string path =
            hidFolder_ + "/keyboard-if" + std::to_string(spec.number) + ".sock";
        auto server = std::make_unique<platform::SocketHidServer>(path, identity, *spec.behaviour);
        if (!server->Start()) {
            platform::Trace("vhidsim: cannot offer the keyboard at %s\n", path.c_str());
            Unplug();
            return false;
        }
        servers_.push_back(std::move(server));
    }
    return true;
}

void Keyboard::Unplug() {
    for (auto& server : servers_) {
        server->Stop();
    }
    servers_.clear();
}

}  // namespace sim
