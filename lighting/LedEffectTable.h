#pragma once

#include <pugixml.hpp>

#include <cstdint>

#include "lighting/LightingTable.h"

// The settings of one main lighting effect. The byte order matters: the delayed effect
// report copies the four bytes by position.
struct EffectSlot {
    uint8_t brightness = 0;  // 0..5
    uint8_t speed = 0;       // 0..2
    uint8_t direction = 0;   // 0 left, 1 right; 0xFF when the panel had neither chosen
    uint8_t selection = 0;   // origin of the last effect: 1 left, 2 centre

    bool operator==(const EffectSlot&) const = default;
};
static_assert(sizeof(EffectSlot) == 4);

// "ledeffect.xml": one "item" per effect with "speed", "brightness", "deriction" and
// "selection".
struct EffectFileFormat {
    using Slot = EffectSlot;
    static constexpr int32_t kSlotCount = 22;
    static constexpr wchar_t kFileName[] = L"ledeffect.xml";
    static constexpr EffectSlot kDefaultSlot{5, 2, 0, 0};

    // Clamps each value into the range the panel uses; `previous` is not kept.
    static EffectSlot ReadItem(const pugi::xml_node& item, const EffectSlot& previous);
    static void WriteItem(const EffectSlot& slot, pugi::xml_node& item);
    static EffectSlot DefaultSlot(int32_t, const EffectSlot&) { return kDefaultSlot; }
};

// The 22 main effects and the selected one.
class LedEffectTable : public LightingTable<EffectFileFormat> {
public:
    static constexpr EffectSlot kDefaultSlot = EffectFileFormat::kDefaultSlot;

    // The process-wide table, zero-filled until loaded; never destroyed.
    static LedEffectTable& Instance();
};
