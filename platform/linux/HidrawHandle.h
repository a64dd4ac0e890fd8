#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/HidPlatform.h"
#include "platform/linux/HidNodeInfo.h"

namespace platform {

// Opens one top-level collection (zero-based) of a hidraw node with the access the open mode
// asks for; without access rights nothing is opened and the handle answers attributes and
// capabilities from what sysfs said. nullptr when the node or the collection is missing.
std::unique_ptr<IHidHandle> OpenHidraw(const HidNodeInfo& info, std::size_t collection,
                                       uint32_t openMode);

}  // namespace platform
