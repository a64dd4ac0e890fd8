/*
 * Brings stored macro values into the ranges the key function dialog offers: delays and repeat
 * counts are clamped to their limits, while an unknown kind, mode or play mode falls back to 0.
 */
#include "keymap/MacroLimits.h"

#include <algorithm>
#include <utility>

namespace keymap {

namespace {
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kLastRepeatingPlay = 6;
constexpr int32_t kPlayStartedLike4To6 = 8;
}  // namespace

uint32_t ClampDelay(int64_t milliseconds) {
    // The clamp happens in 64 bits before narrowing, so -5 gives 0 and 700000 gives 600000 instead
    // of wrapping.
    return static_cast<uint32_t>(std::clamp<int64_t>(milliseconds, 0, kMaxDelayMs));
}

int32_t ClampRepeat(int64_t count) {
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, kMaxRepeat));
}

int32_t KnownOrFirst(int32_t value, int32_t last) {
    return value >= 0 && value <= last ? value : 0;
}

int32_t KnownPlayMode(int32_t play) {
    const bool known =
        (play >= kPlayOnce && play <= kLastRepeatingPlay) || play == kPlayStartedLike4To6;
    return known ? play : 0;
}

MacroStep ClampStep(MacroStep step) {
    step.state = step.state != 0 ? 1 : 0;
    step.delay = ClampDelay(step.delay);
    return step;
}

}  // namespace keymap
