#pragma once

#include <pugixml.hpp>

#include <cstdint>

#include "lighting/LightingTable.h"

// The setting of one side light mode: the level in the high nibble of the first byte. The
// other bits are reserved: only resetDefaults touches them, and none is sent or stored.
struct SideSlot {
    uint8_t levelBits = 0;  // high nibble: level; low nibble: reserved
    uint8_t reserved = 0;

    uint8_t level() const { return levelBits >> 4; }
    void setLevel(uint8_t level) {
        levelBits = static_cast<uint8_t>((level & 0x0F) << 4 | (levelBits & 0x0F));
    }
    bool operator==(const SideSlot&) const = default;
};
static_assert(sizeof(SideSlot) == 2);

// "sidemodel.xml": one "item" per side mode whose "brightness" holds the level.
struct SideFileFormat {
    using Slot = SideSlot;
    static constexpr int32_t kSlotCount = 12;
    static constexpr wchar_t kFileName[] = L"sidemodel.xml";

    // Replaces only the level: its low 4 bits, and 0 for anything above 7.
    static SideSlot ReadItem(const pugi::xml_node& item, const SideSlot& previous);
    static void WriteItem(const SideSlot& slot, pugi::xml_node& item);
    // Level 4 for the animated modes 0..2, 7 for the others; bit 0 of the second byte set
    // and its bits 1..3 cleared; every other bit kept.
    static SideSlot DefaultSlot(int32_t index, const SideSlot& previous);
};

// The 12 side light modes and the selected one.
class SideLightTable : public LightingTable<SideFileFormat> {
public:
    // The process-wide table, zero-filled until loaded; never destroyed.
    static SideLightTable& Instance();
};
