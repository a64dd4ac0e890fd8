#pragma once

#include <functional>

#include "engine/RunableThread.h"
#include "ui/main/MainPorts.h"

// The main window's delayed-task worker, which sends the one delayed effect report. Its
// threads stop on destruction; a report still waiting is dropped.
class DelayedEffectReport final : public IDelayedEffectReport {
public:
    // `send` runs on the worker thread.
    explicit DelayedEffectReport(std::function<void(int32_t effect)> send,
                                 IClock& clock = SteadyClock());

    void Post(int32_t effect, uint32_t delayMs) override;

private:
    int32_t Run(int32_t effect, int32_t, const uint8_t*, uint32_t);

    std::function<void(int32_t)> send_;
    RunableThread<0> thread_;
};
