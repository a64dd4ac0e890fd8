#include "driver/vhidflt/KeyUsage.h"

#include <linux/input-event-codes.h>

#include <iterator>

namespace vhidflt {
namespace {

// Keyboard page usages 0x00 to 0x73 in order, as evdev key codes (0: none).
constexpr uint16_t kKeyboardUsages[] = {
    0,   0,   0,   0,   30, 48,  46,  32,  18,  33,  34,  35,  23,  36,  37,  38,   // 0x00
    50,  49,  24,  25,  16, 19,  31,  20,  22,  47,  17,  45,  21,  44,  2,   3,    // 0x10
    4,   5,   6,   7,   8,  9,   10,  11,  28,  1,   14,  15,  57,  12,  13,  26,   // 0x20
    27,  43,  43,  39,  40, 41,  51,  52,  53,  58,  59,  60,  61,  62,  63,  64,   // 0x30
    65,  66,  67,  68,  87, 88,  99,  70,  119, 110, 102, 104, 111, 107, 109, 106,  // 0x40
    105, 108, 103, 69,  98, 55,  74,  78,  96,  79,  80,  81,  75,  76,  77,  71,   // 0x50
    72,  73,  82,  83,  86, 127, 116, 117, 183, 184, 185, 186, 187, 188, 189, 190,  // 0x60
    191, 192, 193, 194,                                                             // 0x70
};

// Left control to right GUI, usages 0xE0 to 0xE7.
constexpr uint16_t kModifiers[] = {KEY_LEFTCTRL,  KEY_LEFTSHIFT,  KEY_LEFTALT,  KEY_LEFTMETA,
                                   KEY_RIGHTCTRL, KEY_RIGHTSHIFT, KEY_RIGHTALT, KEY_RIGHTMETA};

struct Special {
    uint16_t key;
    uint32_t code;
};
// Looked at first: KEY_POWER is also keyboard usage 0x66, but a power key is a system control.
constexpr Special kSpecial[] = {
    {KEY_VOLUMEUP, 0xC00E9},  {KEY_VOLUMEDOWN, 0xC00EA}, {KEY_MUTE, 0xC00E2},
    {KEY_PLAYPAUSE, 0xC00CD}, {KEY_NEXTSONG, 0xC00B5},   {KEY_PREVIOUSSONG, 0xC00B6},
    {KEY_STOPCD, 0xC00B7},    {KEY_HOMEPAGE, 0xC0223},   {KEY_MAIL, 0xC018A},
    {KEY_CALC, 0xC0192},      {KEY_POWER, 0x10081},      {KEY_SLEEP, 0x10082},
    {KEY_WAKEUP, 0x10083},
};

constexpr uint32_t kKeyboardPage = 0x07 << 16;

}  // namespace

uint32_t KeyUsageCode(uint16_t evdevKey) {
    if (evdevKey == 0) {
        return 0;
    }
    for (const Special& special : kSpecial) {
        if (special.key == evdevKey) {
            return special.code;
        }
    }
    for (uint32_t usage = 0; usage < std::size(kKeyboardUsages); ++usage) {
        if (kKeyboardUsages[usage] == evdevKey) {
            return kKeyboardPage | usage;
        }
    }
    for (uint32_t i = 0; i < std::size(kModifiers); ++i) {
        if (kModifiers[i] == evdevKey) {
            return kKeyboardPage | (0xE0 + i);
        }
    }
    return 0;
}

}  // namespace vhidflt
