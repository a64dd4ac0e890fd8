#include "ui/main/DelayedEffectReport.h"

DelayedEffectReport::DelayedEffectReport(std::function<void(int32_t)> send, IClock& clock)
    : send_(std::move(send)), thread_(clock) {}

void DelayedEffectReport::Post(int32_t effect, uint32_t delayMs) {
    ThreadRunable<DelayedEffectReport> runable(&thread_, this, &DelayedEffectReport::Run);
    runable.firstValue = effect;
    runable.intervalMs = delayMs;
    runable.repeatCount = 1;
    runable.Post();
    thread_.Start(nullptr);
}

int32_t DelayedEffectReport::Run(int32_t effect, int32_t, const uint8_t*, uint32_t) {
    send_(effect);
    return 0;
}
