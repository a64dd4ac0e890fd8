/*
 * Builds a KeyRecord from its code, play and repeat values, moving the macro steps in.
 */
#include "RecordingOutput.h"

KeyRecord MakeRecord(uint32_t code, int32_t play, int32_t repeat, std::vector<MacroStep> steps) {
    KeyRecord record;
    record.code = code;
    record.play = play;
    record.repeat = repeat;
    record.steps = std::move(steps);
    return record;
}
