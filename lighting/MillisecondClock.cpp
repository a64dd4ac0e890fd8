/*
 * Supplies the real clock: one SteadyClock, made on the first call and shared afterwards, that
 * reads and sleeps through std::chrono's steady clock.
 */
#include "lighting/MillisecondClock.h"

#include <chrono>
#include <thread>

namespace {

class SteadyClock final : public IMillisecondClock {
public:
    int64_t NowMs() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    }
    void SleepMs(int64_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

}  // namespace

IMillisecondClock& SteadyMillisecondClock() {
    static SteadyClock clock;
    return clock;
}
