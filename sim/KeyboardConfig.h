#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// The keyboard the program is configured for: the `usb` element of its config.xml.
struct KeyboardIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int interfaceNumber = 0;  // of the control interface
    int collection = 0;       // 1-based position of the control collection in it
};

// Reads the hexadecimal attributes the way the program does (a missing one is 0). Nothing
// when the file cannot be read or has no `usb` element.
std::optional<KeyboardIdentity> LoadKeyboardIdentity(const std::string& configPath);

}  // namespace sim
