#pragma once

#include <cstdint>
#include <string>

// One step of a macro: press or release one key, then wait.
struct MacroStep {
    uint32_t code = 0;   // key code, page << 16 | usage id
    uint32_t state = 0;  // 1 presses, 0 releases; playback treats any non-zero value as a press
    uint32_t delay = 0;  // milliseconds to wait after the step
    std::wstring name;   // display name of the key

    friend bool operator==(const MacroStep&, const MacroStep&) = default;
};
