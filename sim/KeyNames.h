#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The simulator's own small table of key names: HID usage names of the keyboard page (0x07),
// a few consumer (0x0C) and system control (0x01) usages. Key codes are page << 16 | usage.
namespace sim {

constexpr uint32_t kKeyboardPage = 0x07;
constexpr uint32_t kConsumerPage = 0x0C;
constexpr uint32_t kGenericDesktopPage = 0x01;

constexpr uint32_t KeyCode(uint32_t page, uint32_t usage) {
    return page << 16 | usage;
}

// A name (any case: "A", "left ctrl", or a name of the program's key code table such as
// "Left Control" or "Return") or a number ("0x70004", "458756"). A number without a
// usage page is a keyboard usage ("0x04" is "A"). Pages must fit the filter's 8-bit field.
std::optional<uint32_t> ParseKey(std::string_view text);

// The table's name, else the code in hex ("0xc0123").
std::string KeyName(uint32_t code);

}  // namespace sim
