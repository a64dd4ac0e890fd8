#pragma once

#include "engine/RunableThread.h"
#include "lighting/LightingQueue.h"
#include "ui/main/MainPorts.h"

// The delayed effect report, timed on the main window's delayed-task worker and handed from
// there to the keyboard writer. The worker must stop before this object and the writer go.
class DelayedEffectReport final : public IDelayedEffectReport {
public:
    DelayedEffectReport(RunableThread<0>& worker, LightingCommands& commands,
                        IKeyboardWriter& writer)
        : worker_(worker), commands_(commands, writer) {}

    void Post(int32_t effect, uint32_t delayMs) override;

private:
    // On the worker thread.
    int32_t Run(int32_t effect, int32_t, const uint8_t*, uint32_t);

    RunableThread<0>& worker_;
    LightingQueue commands_;
};
