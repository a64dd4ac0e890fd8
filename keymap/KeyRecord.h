#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keymap/MacroStep.h"

// What one re-assigned key does. It carries its own copy of the steps, so later edits of the
// macro library do not change keys that were already assigned.
struct KeyRecord {
    uint32_t code = 0;   // key code of the re-assigned key, the key of the table
    int32_t type = 0;    // 0 macro, 1 single key, 2 media key, 3 function key; not used to play
    int32_t play = 0;    // play mode
    int32_t repeat = 0;  // number of runs for play mode 2
    std::wstring name;   // display name of the re-assigned key
    std::wstring group;  // display name of the assigned function
    std::vector<MacroStep> steps;

    void AppendStep(uint32_t stepCode, uint32_t state, uint32_t delay, std::wstring stepName);

    friend bool operator==(const KeyRecord&, const KeyRecord&) = default;
};
