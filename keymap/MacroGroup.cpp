/*
 * Edits the steps of one macro group in memory, guarding every index with IndexInRange so that bad
 * or negative indices change nothing.
 */
#include "keymap/MacroGroup.h"

#include <utility>

#include "keymap/IndexRange.h"

using keymap::IndexInRange;

void MacroGroup::AppendStep(MacroStep step) {
    steps.push_back(std::move(step));
}

void MacroGroup::RemoveStep(int32_t index) {
    if (IndexInRange(index, steps.size())) {
        steps.erase(steps.begin() + index);
    }
}

void MacroGroup::ClearSteps() {
    steps.clear();
}

bool MacroGroup::MoveStepUp(int32_t index) {
    // Example: index 0 has no step before it and gives false.
    if (index <= 0 || !IndexInRange(index, steps.size())) {
        return false;
    }
    std::swap(steps[index - 1], steps[index]);
    return true;
}

bool MacroGroup::MoveStepDown(int32_t index) {
    // Computed in size_t, so index + 1 cannot overflow; with 3 steps, index 2 gives false.
    if (index < 0 || static_cast<std::size_t>(index) + 1 >= steps.size()) {
        return false;
    }
    std::swap(steps[index], steps[index + 1]);
    return true;
}

MacroStep* MacroGroup::GetStep(int32_t index) {
    return IndexInRange(index, steps.size()) ? &steps[index] : nullptr;
}

const MacroStep* MacroGroup::GetStep(int32_t index) const {
    return IndexInRange(index, steps.size()) ? &steps[index] : nullptr;
}

int32_t MacroGroup::StepCount() const {
    return static_cast<int32_t>(steps.size());
}
