#pragma once

#include "engine/RunableThread.h"
#include "lighting/LightingCommands.h"
#include "ui/main/MainPorts.h"

// The delayed effect report on the main window's delayed-task worker. The worker must stop
// before this object and the commands go.
class DelayedEffectReport final : public IDelayedEffectReport {
public:
    DelayedEffectReport(RunableThread<0>& worker, LightingCommands& commands)
        : worker_(worker), commands_(commands) {}

    void Post(int32_t effect, uint32_t delayMs) override;

private:
    // On the worker thread.
    int32_t Run(int32_t effect, int32_t, const uint8_t*, uint32_t);

    RunableThread<0>& worker_;
    LightingCommands& commands_;
};
