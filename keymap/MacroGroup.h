#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keymap/MacroStep.h"

// One named macro. Step edits stay in memory; they reach the file with the library's next
// save.
struct MacroGroup {
    std::wstring name;
    std::vector<MacroStep> steps;  // in playback order

    void AppendStep(MacroStep step);
    // Out-of-range indices, negative ones included, leave the steps as they are.
    void RemoveStep(int32_t index);
    void ClearSteps();
    // Swaps the step with the one before it; needs 0 < index < StepCount().
    bool MoveStepUp(int32_t index);
    // Swaps the step with the one after it; needs 0 <= index and index + 1 < StepCount().
    bool MoveStepDown(int32_t index);
    // Null when the index is out of range.
    MacroStep* GetStep(int32_t index);
    const MacroStep* GetStep(int32_t index) const;
    int32_t StepCount() const;

    friend bool operator==(const MacroGroup&, const MacroGroup&) = default;
};
