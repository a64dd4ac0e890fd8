/*
 * Converts one main-effect slot to and from an "item" element of the lighting file, and holds the
 * process-wide effect table.
 */
#include "lighting/LedEffectTable.h"

namespace {

constexpr char kSpeed[] = "speed";
constexpr char kBrightness[] = "brightness";
// The attribute name is misspelt in every file ever written; keep it.
constexpr char kDirection[] = "deriction";
constexpr char kSelection[] = "selection";

}  // namespace

EffectSlot EffectFileFormat::ReadItem(const pugi::xml_node& item, const EffectSlot&) {
    EffectSlot slot;
    // Each value is first cut to its low 8 bits, so "258" reads as 2 before the checks below; a
    // missing selection reads as 1.
    slot.speed = lighting::ReadByteAttribute(item, kSpeed, 0);
    slot.brightness = lighting::ReadByteAttribute(item, kBrightness, 0);
    slot.direction = lighting::ReadByteAttribute(item, kDirection, 0);
    slot.selection = lighting::ReadByteAttribute(item, kSelection, 1);
    if (slot.speed > 2) {
        slot.speed = 2;
    }
    if (slot.brightness > 5) {
        slot.brightness = 5;
    }
    // Direction is reset to 0 rather than clamped, so 3 gives left. A selection outside 1..2,
    // including 0, gives 1.
    if (slot.direction > 1) {
        slot.direction = 0;
    }
    if (slot.selection < 1 || slot.selection > 2) {
        slot.selection = 1;
    }
    return slot;
}

void EffectFileFormat::WriteItem(const EffectSlot& slot, pugi::xml_node& item) {
    item.append_attribute(kSpeed).set_value(slot.speed);
    item.append_attribute(kBrightness).set_value(slot.brightness);
    item.append_attribute(kDirection).set_value(slot.direction);
    item.append_attribute(kSelection).set_value(slot.selection);
}

LedEffectTable& LedEffectTable::Instance() {
    static LedEffectTable* const table = new LedEffectTable;
    return *table;
}
