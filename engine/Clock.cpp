#include "engine/Clock.h"

#include <chrono>

#include "engine/ManualResetEvent.h"

namespace {

class SteadyClockImpl final : public IClock {
public:
    uint64_t NowMs() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
               1;
    }
    bool WaitFor(ManualResetEvent& event, uint32_t ms) override {
        return event.WaitFor(std::chrono::milliseconds(ms));
    }
};

}  // namespace

IClock& SteadyClock() {
    static SteadyClockImpl clock;
    return clock;
}

bool WaitOn(IClock& clock, ManualResetEvent& event, uint32_t ms) {
    if (ms == kWaitForeverMs) {
        event.Wait();
        return true;
    }
    return clock.WaitFor(event, ms);
}
