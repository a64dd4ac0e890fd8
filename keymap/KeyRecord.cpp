/*
 * Appends one step to the record's own steps, moving the name in.
 */
#include "keymap/KeyRecord.h"

#include <utility>

void KeyRecord::AppendStep(uint32_t stepCode, uint32_t state, uint32_t delay,
                           std::wstring stepName) {
    steps.push_back(MacroStep{stepCode, state, delay, std::move(stepName)});
}
