#pragma once

#include <cstdint>

// The filter driver's 4-byte little-endian key record: usage id, usage page (low 8 bits),
// flags. In a key event bit 0 of the flags means a press.
struct FilterKeyRecord {
    static constexpr uint8_t kPressedBit = 0x01;
    static constexpr uint8_t kDivertedFlags = 0x02;

    uint16_t usage = 0;
    uint8_t usagePage = 0;
    uint8_t flags = 0;

    static FilterKeyRecord Decode(const uint8_t* bytes) {
        return {static_cast<uint16_t>(bytes[0] | bytes[1] << 8), bytes[2], bytes[3]};
    }
    void Encode(uint8_t* bytes) const {
        bytes[0] = static_cast<uint8_t>(usage & 0xFF);
        bytes[1] = static_cast<uint8_t>(usage >> 8);
        bytes[2] = usagePage;
        bytes[3] = flags;
    }
    bool pressed() const { return (flags & kPressedBit) != 0; }
};
