#pragma once

#include <cstdint>

namespace vhidflt {

// The HID key code (usage page << 16 | usage) of an evdev key code, for key events that come
// without MSC_SCAN; 0 for keys this table does not know. Keyboard keys map to page 0x07; the
// media keys and the power keys to their consumer and system control usages.
uint32_t KeyUsageCode(uint16_t evdevKey);

}  // namespace vhidflt
