/*
 * Gives LightingTable its side light slot hooks, which change only the level and reserved bits of
 * the slot passed in, and holds the process-wide table.
 */
#include "lighting/SideLightTable.h"

namespace {

constexpr char kLevel[] = "brightness";
constexpr int32_t kAnimatedModes = 3;
constexpr uint8_t kAnimatedDefaultLevel = 4;
constexpr uint8_t kStaticDefaultLevel = 7;
constexpr uint8_t kHighestLevel = 7;

}  // namespace

SideSlot SideFileFormat::ReadItem(const pugi::xml_node& item, const SideSlot& previous) {
    // An attribute of 0x19 (25) keeps 9 after the mask; 9 is above 7, so the level is stored as 0.
    const uint8_t level = lighting::ReadByteAttribute(item, kLevel, 0) & 0x0F;
    SideSlot slot = previous;
    slot.setLevel(level > kHighestLevel ? 0 : level);
    return slot;
}

void SideFileFormat::WriteItem(const SideSlot& slot, pugi::xml_node& item) {
    item.append_attribute(kLevel).set_value(slot.level());
}

SideSlot SideFileFormat::DefaultSlot(int32_t index, const SideSlot& previous) {
    SideSlot slot = previous;
    slot.setLevel(index < kAnimatedModes ? kAnimatedDefaultLevel : kStaticDefaultLevel);
    // A reserved byte of 0xFF becomes 0xF1, and 0x0E becomes 0x01.
    slot.reserved = static_cast<uint8_t>((slot.reserved & 0xF1) | 0x01);
    return slot;
}

SideLightTable& SideLightTable::Instance() {
    static SideLightTable* const table = new SideLightTable;
    return *table;
}
