#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// One named key: a HID usage page and a usage id of that page.
struct KeyCodeRow {
    uint16_t page;
    uint16_t usage;
    std::wstring_view name;
};

// The constant table that turns a key code (page << 16 | usage id) into the name the user
// sees. Lookups never fail: an unlisted key gets the fallback row, whose name is empty.
class KeyCodeTable {
public:
    static const KeyCodeRow& Find(uint32_t code);
    static const KeyCodeRow& Find(uint16_t page, uint16_t usage);

    static std::span<const KeyCodeRow> Rows();
    static const KeyCodeRow& Fallback();
};

// The key code of a page and usage id.
constexpr uint32_t MakeKeyCode(uint16_t page, uint16_t usage) {
    return static_cast<uint32_t>(page) << 16 | usage;
}
