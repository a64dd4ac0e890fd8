/*
 * Reads the keyboard identity from the `usb` element of the program's XML configuration with
 * pugixml, parsing each attribute as hexadecimal.
 */
#include "sim/KeyboardConfig.h"

#include <pugixml.hpp>

#include "platform/NumberText.h"

namespace sim {
namespace {

long HexAttribute(const pugi::xml_node& node, const char* name) {
    // pugixml's as_string gives an empty string for a missing attribute, which is passed to the
    // hex parse like any other text.
    return platform::ParseSigned(node.attribute(name).as_string(), 16);
}

}  // namespace

std::optional<KeyboardIdentity> LoadKeyboardIdentity(const std::string& configPath) {
    pugi::xml_document document;
    if (!document.load_file(configPath.c_str())) {
        return std::nullopt;
    }
    const pugi::xml_node usb = document.child("usb");
    if (!usb) {
        return std::nullopt;
    }
    KeyboardIdentity identity;
    // The casts keep only the low 16 bits of each id.
    identity.vendorId = static_cast<uint16_t>(HexAttribute(usb, "vid"));
    identity.productId = static_cast<uint16_t>(HexAttribute(usb, "pid"));
    identity.interfaceNumber = static_cast<int>(HexAttribute(usb, "interface"));
    identity.collection = static_cast<int>(HexAttribute(usb, "subdevice"));
    return identity;
}

}  // namespace sim
