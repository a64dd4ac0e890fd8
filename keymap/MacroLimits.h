#pragma once

#include <cstdint>

#include "keymap/MacroStep.h"

// What the key function dialog lets the user enter, and so every value a macro and its key
// record may hold. The loaders bring values of older or hand-edited files into these ranges;
// an import refuses a file that holds a step outside them.
namespace keymap {

// A step waits at most ten minutes: long enough for a recorded pause or a macro that keeps a
// game from calling the player idle, and short enough that no step holds a key for days.
inline constexpr uint32_t kMaxDelayMs = 600000;
// A counted macro plays at most this many passes (as many digits as the count's edit shows).
inline constexpr int32_t kMaxRepeat = 9999;
// The function kinds (macro, single key, media key, function key) and the delay modes
// (recorded, fixed, none) are numbered from 0 up to these.
inline constexpr int32_t kLastFunctionKind = 3;
inline constexpr int32_t kLastDelayMode = 2;

// Into 0..kMaxDelayMs.
uint32_t ClampDelay(int64_t milliseconds);
// Into 0..kMaxRepeat: a count below 0 has no passes to play.
int32_t ClampRepeat(int64_t count);
// `value` when it lies in 0..last, else 0 (what the dialog shows for a value it does not know).
int32_t KnownOrFirst(int32_t value, int32_t last);
// The play modes a key record can hold (1 to 6, and 8); any other value makes the key do
// nothing, and is kept as 0, which says so.
int32_t KnownPlayMode(int32_t play);
// A step as playback reads it: any state but 0 presses, and stored as 1; the delay clamped.
MacroStep ClampStep(MacroStep step);

}  // namespace keymap
