/*
 * Tests EasyThread, whose worker thread calls a member-function run callback again and again with
 * the context given to Start, until Stop or until the callback returns non-zero. Start and exit
 * callbacks run once per worker, WaitQuit returns early when Stop signals quit, and SetData keeps
 * the first non-null pointer. Worker keeps its counts in atomics because the worker thread writes
 * them while the test thread reads them, and Eventually polls for up to ten seconds. One test
 * passes a SteppingClock so that a 60-second WaitQuit times out within that limit.
 */
#include "engine/EasyThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Eventually.h"
#include "TestClocks.h"

namespace {

using namespace std::chrono_literals;

// A run callback owner that counts its calls and can end the worker after a number of calls.
struct Worker {
    std::atomic<int> calls{0};
    std::atomic<int> endAfter{0};  // 0: never
    std::atomic<int> starts{0};
    std::atomic<int> exits{0};
    std::atomic<void*> lastContext{nullptr};
    std::atomic<bool> sawStopping{false};
    std::atomic<uint32_t> lastWait{0};

    // Returns 1 to end the worker once the call number reaches endAfter: with endAfter 2, call 1
    // returns 0 and call 2 returns 1.
    int32_t Run(IEasyThread* thread, void* context) {
        lastContext = context;
        sawStopping = thread->IsStopping();
        const int call = ++calls;
        return endAfter != 0 && call >= endAfter ? 1 : 0;
    }
    // Waits up to 60000 ms for quit and records whether the wait was signalled or timed out.
    int32_t WaitLong(IEasyThread* thread, void*) {
        ++calls;
        lastWait = thread->WaitQuit(60000);
        return 0;
    }
    int32_t OnStart(IEasyThread*, void*) {
        ++starts;
        return 0;
    }
    int32_t OnExit(IEasyThread*, void*) {
        ++exits;
        return 0;
    }
};

// With no worker ever started, Stop returns 0 at once.
TEST(EasyThreadTest, StopWithoutStartReturnsAtOnce) {
    EasyThread thread;
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_FALSE(thread.HasWorker());
}

TEST(EasyThreadTest, RunCallbackIsCalledRepeatedlyWithTheContextUntilStop) {
    Worker worker;
    int context = 0;
    EasyThread thread;
    thread.SetRunCallback(&worker, &Worker::Run);
    ASSERT_EQ(thread.Start(&context), 0);
    ASSERT_TRUE(Eventually([&] { return worker.calls >= 3; }));
    EXPECT_EQ(worker.lastContext, &context);
    EXPECT_FALSE(worker.sawStopping);
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_FALSE(thread.HasWorker());
    // The count taken after Stop must not move during the next 5 ms, so Stop ends the run calls
    // before it returns.
    const int calls = worker.calls;
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(worker.calls, calls);
}

// A second Start makes no new worker; the running worker's later calls get &second.
TEST(EasyThreadTest, StartWhileRunningOnlyReplacesTheContext) {
    Worker worker;
    int first = 0;
    int second = 0;
    EasyThread thread;
    thread.SetRunCallback(&worker, &Worker::Run);
    ASSERT_EQ(thread.Start(&first), 0);
    ASSERT_EQ(thread.Start(&second), 0);
    EXPECT_TRUE(Eventually([&] { return worker.lastContext == &second; }));
}

TEST(EasyThreadTest, StopEndsAWaitQuitAtOnceAndARestartWaitsAgain) {
    Worker worker;
    SteppingClock clock;
    EasyThread thread;  // on the real clock: a 60 s wait ends only through the quit event
    thread.SetRunCallback(&worker, &Worker::WaitLong);
    ASSERT_EQ(thread.Start(nullptr), 0);
    ASSERT_TRUE(Eventually([&] { return worker.calls >= 1; }));
    thread.Stop();
    // This check runs right after Stop, so Stop returns only after the interrupted wait has
    // recorded its result.
    EXPECT_EQ(worker.lastWait, kWaitQuitSignalled);

    EasyThread stepping(clock);
    stepping.SetRunCallback(&worker, &Worker::WaitLong);
    ASSERT_EQ(stepping.Start(nullptr), 0);
    stepping.Stop();
    ASSERT_EQ(stepping.Start(nullptr), 0);  // the quit event is reset: waits time out again
    const int calls = worker.calls;
    // Two more calls past the sample means at least one wait started and ended after the restart,
    // which on the stepping clock is a timeout.
    ASSERT_TRUE(Eventually([&] { return worker.calls > calls + 1; }));
    EXPECT_EQ(worker.lastWait, kWaitQuitTimeout);
}

// endAfter 2 ends the first worker after two calls with one exit callback; calls is not reset, so
// the second worker with endAfter 4 makes calls 3 and 4 and ends.
TEST(EasyThreadTest, NonZeroRunResultEndsTheWorkerAndTheNextStartCreatesANewOne) {
    Worker worker;
    worker.endAfter = 2;
    EasyThread thread;
    thread.SetRunCallback(&worker, &Worker::Run);
    thread.SetExitCallback(&worker, &Worker::OnExit);
    ASSERT_EQ(thread.Start(nullptr), 0);
    ASSERT_TRUE(Eventually([&] { return !thread.HasWorker(); }));
    EXPECT_EQ(worker.calls, 2);
    EXPECT_EQ(worker.exits, 1);
    worker.endAfter = 4;
    ASSERT_EQ(thread.Start(nullptr), 0);
    ASSERT_TRUE(Eventually([&] { return !thread.HasWorker(); }));
    EXPECT_EQ(worker.calls, 4);
    EXPECT_EQ(worker.exits, 2);
}

TEST(EasyThreadTest, StartAndExitCallbacksRunOncePerWorker) {
    Worker worker;
    EasyThread thread;
    thread.SetStartCallback(&worker, &Worker::OnStart);
    thread.SetExitCallback(&worker, &Worker::OnExit);
    thread.SetRunCallback(&worker, &Worker::Run);
    ASSERT_EQ(thread.Start(nullptr), 0);
    ASSERT_TRUE(Eventually([&] { return worker.calls >= 2; }));
    thread.Stop();
    EXPECT_EQ(worker.starts, 1);
    EXPECT_EQ(worker.exits, 1);
}

// IsStopping is true on the test thread both before Start and while the worker runs; only the run
// callback sees false.
TEST(EasyThreadTest, IsStoppingOnEveryThreadButTheWorker) {
    Worker worker;
    EasyThread thread;
    EXPECT_TRUE(thread.IsStopping());
    thread.SetRunCallback(&worker, &Worker::Run);
    thread.Start(nullptr);
    ASSERT_TRUE(Eventually([&] { return worker.calls >= 1; }));
    EXPECT_FALSE(worker.sawStopping);
    EXPECT_TRUE(thread.IsStopping());
}

// After the swap the next calls go to second. After the callback is cleared, at most one call
// already under way may still finish in the 5 ms.
TEST(EasyThreadTest, ReplacingTheRunCallbackWhileItRunsIsSafe) {
    Worker first;
    Worker second;
    EasyThread thread;
    thread.SetRunCallback(&first, &Worker::Run);
    thread.Start(nullptr);
    ASSERT_TRUE(Eventually([&] { return first.calls >= 1; }));
    thread.SetRunCallback(&second, &Worker::Run);
    ASSERT_TRUE(Eventually([&] { return second.calls >= 1; }));
    thread.SetRunCallback<Worker>(nullptr, nullptr);
    const int calls = second.calls;
    std::this_thread::sleep_for(5ms);
    EXPECT_LE(second.calls, calls + 1);
}

// Both concurrent Stops return and leave no worker; the 60-second wait does not hold either of
// them.
TEST(EasyThreadTest, StopFromTwoThreadsAtOnce) {
    Worker worker;
    EasyThread thread;
    thread.SetRunCallback(&worker, &Worker::WaitLong);
    thread.Start(nullptr);
    ASSERT_TRUE(Eventually([&] { return worker.calls >= 1; }));
    std::thread other([&] { thread.Stop(); });
    thread.Stop();
    other.join();
    EXPECT_FALSE(thread.HasWorker());
}

// SetData with a null pointer returns 0 and stores nothing; once &first is stored, &second is
// ignored.
TEST(EasyThreadTest, SetDataKeepsTheFirstNonNullPointer) {
    int first = 0;
    int second = 0;
    EasyThread thread;
    EXPECT_EQ(thread.SetData(nullptr, 1), 0);
    EXPECT_EQ(thread.Data(), nullptr);
    EXPECT_EQ(thread.SetData(&first, 0), 0);
    EXPECT_EQ(thread.SetData(&second, 0), 0);
    EXPECT_EQ(thread.Data(), &first);
}

}  // namespace
