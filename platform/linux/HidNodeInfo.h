#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One HID node (a hidraw device or a socket HID device) as the listing sees it.
struct HidNodeInfo {
    std::string node;  // "/dev/hidrawN" or "sock:<socket path>", as it appears in paths
    uint16_t bus = 0;  // a Linux BUS_* value
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
    // Set only for a USB device with more than one interface, as Windows shows &mi_ then.
    std::optional<uint8_t> interfaceNumber;
    std::vector<uint8_t> reportDescriptor;
};

constexpr const char* kSocketNodePrefix = "sock:";

}  // namespace platform
