#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/HidNodeInfo.h"

namespace platform {

// Where the hidraw walk looks: the sysfs root ("/sys") and the device folder ("/dev").
// Tests point both at a fake tree.
struct HidrawRoots {
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
};

// The hidraw node names ("hidraw0", ...) in numeric order; empty when the kernel has no
// hidraw class, nullopt when the class folder exists but cannot be read.
std::optional<std::vector<std::string>> ListHidrawNames(const HidrawRoots& roots);

// True for "hidraw" followed by digits only, so a name taken from a path cannot walk out of
// the class folder.
bool IsHidrawName(const std::string& name);

// A hidraw node as the listing sees it, read from sysfs: the HID device's uevent and report
// descriptor, and for USB the interface and device folders above it. nullopt when the node
// or its HID device cannot be read.
std::optional<HidNodeInfo> ReadHidrawNode(const HidrawRoots& roots, const std::string& name);

}  // namespace platform
