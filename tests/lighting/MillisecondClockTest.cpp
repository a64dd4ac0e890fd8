#include "lighting/MillisecondClock.h"

#include <gtest/gtest.h>

namespace {

// Only lower bounds: a sleep may overrun on a loaded machine, never fall short.
TEST(SteadyMillisecondClockTest, SleepLastsAtLeastTheTimeAsked) {
    IMillisecondClock& clock = SteadyMillisecondClock();
    const int64_t before = clock.NowMs();
    clock.SleepMs(20);
    EXPECT_GE(clock.NowMs() - before, 20);
    EXPECT_GE(clock.NowMs(), before);
}

}  // namespace
