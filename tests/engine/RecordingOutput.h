#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "WriteLog.h"
#include "engine/VHidev.h"
#include "keymap/KeyRecord.h"

// A virtual device whose every write lands in a log the test reads.
struct RecordingOutput {
    explicit RecordingOutput(IClock& clock = SteadyClock())
        : log(std::make_shared<WriteLog>(clock)) {
        device.SetHandle(std::make_unique<RecordingHidHandle>(log));
    }

    std::shared_ptr<WriteLog> log;
    VHidev device;
};

KeyRecord MakeRecord(uint32_t code, int32_t play, int32_t repeat, std::vector<MacroStep> steps);
