#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/HidPlatform.h"

namespace platform {

// Opens one top-level collection (zero-based) of a socket HID device; nullptr when the
// device does not answer or has no such collection.
std::unique_ptr<IHidHandle> OpenSocketHid(const std::string& socketPath, std::size_t collection);

}  // namespace platform
