/*
 * Times one effect resend on the shared worker and hands the effect to the lighting queue when it
 * fires.
 */
#include "ui/main/DelayedEffectReport.h"

void DelayedEffectReport::Post(int32_t effect, uint32_t delayMs) {
    ThreadRunable<DelayedEffectReport> runable(&worker_, this, &DelayedEffectReport::Run);
    runable.firstValue = effect;
    runable.intervalMs = delayMs;
    runable.repeatCount = 1;
    runable.Post();
    worker_.Start(nullptr);
}

int32_t DelayedEffectReport::Run(int32_t effect, int32_t, const uint8_t*, uint32_t) {
    commands_.ResendEffectLater(effect);
    return 0;
}
