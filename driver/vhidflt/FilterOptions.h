#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/vhidflt/FilterDaemon.h"

namespace vhidflt {

// The keyboard the program ships configured for, filtered when no other is named.
constexpr KeyboardIdentity kShippedKeyboard{0x1A2C, 0x0E24};

struct FilterOptions {
    KeyboardIdentity keyboard = kShippedKeyboard;
    std::string group = "vhid";
};

// vhidflt's arguments (its name left out): "--keyboard VID:PID" in hexadecimal as lsusb writes
// them (PID 0: any product of the vendor) and "--group NAME". std::nullopt for anything else,
// a vendor 0 among it.
std::optional<FilterOptions> ParseFilterOptions(const std::vector<std::string>& arguments);

}  // namespace vhidflt
