#pragma once

#include <string>

#include "platform/HidPlatform.h"

namespace platform {

// A node that came or went: a hidraw name ("hidraw3") or a socket file path.
struct NodeChange {
    DeviceChange change = DeviceChange::kArrival;
    std::string name;
};

}  // namespace platform
