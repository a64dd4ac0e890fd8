#include "engine/RealtimeScheduling.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <string>
#include <thread>

#include "fakes/TraceCapture.h"

namespace {

// Whatever the system grants here: a granted thread runs at the lowest real-time priority, a
// refused one as it was; each thread asks once, and a refusal is traced once per process.
TEST(RealtimeSchedulingTest, GrantedOrTracedOnceAndAskedOncePerThread) {
    fakes::TraceCapture traces;
    bool granted[2] = {};
    for (bool& result : granted) {
        std::thread([&result] {
            result = EnsureRealtimeScheduling();
            int policy = -1;
            sched_param param{};
            ASSERT_EQ(::pthread_getschedparam(::pthread_self(), &policy, &param), 0);
            if (result) {
                EXPECT_EQ(policy, SCHED_FIFO);
                EXPECT_EQ(param.sched_priority, sched_get_priority_min(SCHED_FIFO));
                // Back to an ordinary thread: the answer stays the first one.
                sched_param ordinary{};
                ASSERT_EQ(::pthread_setschedparam(::pthread_self(), SCHED_OTHER, &ordinary), 0);
                EXPECT_TRUE(EnsureRealtimeScheduling());
                ASSERT_EQ(::pthread_getschedparam(::pthread_self(), &policy, &param), 0);
                EXPECT_EQ(policy, SCHED_OTHER);
            } else {
                EXPECT_EQ(policy, SCHED_OTHER);
            }
        }).join();
    }
    EXPECT_EQ(granted[0], granted[1]);
    const auto lines = traces.Lines();
    const auto refusals = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("macro player: no real-time scheduling") != std::string::npos;
    });
    EXPECT_LE(refusals, granted[0] ? 0 : 1);
}

}  // namespace
