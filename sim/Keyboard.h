#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SocketHidServer.h"
#include "sim/KeyboardConfig.h"
#include "sim/KeyboardControl.h"

namespace sim {

// The simulated keyboard as the system sees it: a USB device with several HID interfaces,
// each a socket HID device under the hid folder while it is plugged in. The configured
// control interface carries the control collection; with `extraInterfaces` the keyboard also
// shows a boot keyboard interface and an interface with a mouse and a look-alike vendor
// collection, which the program's identity filter has to pass over.
class Keyboard {
public:
    Keyboard(std::string hidFolder, KeyboardIdentity identity, bool extraInterfaces, SimLog& log,
             std::function<void()> onReset);
    ~Keyboard();  // Unplug()

    // Offers every interface; false (and unplugged) when one cannot be offered.
    bool Plug();
    void Unplug();
    bool plugged() const { return !servers_.empty(); }
    KeyboardControl& control() { return control_; }

private:
    struct OfferedInterface {
        uint8_t number;
        std::vector<uint8_t> descriptor;
        platform::ISocketHidBehaviour* behaviour;
    };
    std::vector<OfferedInterface> Interfaces();
    platform::SocketHidIdentity IdentityOf(const OfferedInterface& interface,
                                           uint8_t interfaceCount) const;

    const std::string hidFolder_;
    const KeyboardIdentity identity_;
    const bool extraInterfaces_;
    KeyboardControl control_;
    std::vector<std::unique_ptr<RefusingInterface>> others_;
    std::vector<std::unique_ptr<platform::SocketHidServer>> servers_;
};

}  // namespace sim
