/*
 * Tests a RunableThread worker that runs on a ManualClock, using runnables that call Target
 * methods which record each run as text. Each test builds runnables, posts them, starts the thread
 * and moves virtual time with Advance. It then either gives the worker some real time to show that
 * nothing ran, or waits up to ten seconds for the expected runs. Target's mutex lets the test
 * thread read runs that worker threads recorded.
 */
#include "engine/RunableThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestClocks.h"

namespace {

using namespace std::chrono_literals;

// Records the runs of its method: first value, second value and payload as text.
class Target {
public:
    // A run with first value 3, second value 4 and payload {'a','b'} is recorded as "3/4/ab". The
    // fixed 7 lets a waiting post be checked for the result it hands back.
    int32_t Record(int32_t first, int32_t second, const uint8_t* payload, uint32_t length) {
        std::lock_guard lock(mutex_);
        runs_.push_back(std::to_string(first) + "/" + std::to_string(second) + "/" +
                        std::string(payload, payload + length));
        return 7;
    }
    // The 50 ms sleep outlasts a poster's 1 ms wait, so the run ends after the poster gave up.
    int32_t Slow(int32_t, int32_t, const uint8_t*, uint32_t) {
        std::this_thread::sleep_for(50ms);
        return 9;
    }
    std::vector<std::string> Runs() const {
        std::lock_guard lock(mutex_);
        return runs_;
    }
    // Polls every real millisecond for at most ten seconds; false means fewer runs came.
    bool WaitForRuns(std::size_t count) const {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (Runs().size() < count) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> runs_;
};

using TargetRunable = ThreadRunable<Target>;

// Real time given to the threads to do something they must not do; a pass takes ~1 ms.
void GiveThreadsTime() {
    std::this_thread::sleep_for(30ms);
}

class RunableThreadTest : public ::testing::Test {
protected:
    // Each runnable is bound to thread_ and to target_'s Record, with its interval counted on
    // clock_.
    std::unique_ptr<TargetRunable> Make(int32_t first, uint32_t intervalMs) {
        auto runable = std::make_unique<TargetRunable>(&thread_, &target_, &Target::Record);
        runable->firstValue = first;
        runable->intervalMs = intervalMs;
        return runable;
    }

    Target target_;
    ManualClock clock_;
    // Declared last, so it is destroyed first, while the clock and the target it uses still exist.
    RunableThread<0> thread_{clock_};
};

TEST_F(RunableThreadTest, RunsOnceWhenTheIntervalHasPassed) {
    auto runable = Make(3, 2000);
    runable->secondValue = 4;
    runable->payload = {'a', 'b'};
    ASSERT_EQ(runable->Post(), 0);
    ASSERT_EQ(thread_.Start(this), 0);
    // The clock starts at 1000, and the 2000 ms interval has not passed at 2999; one more
    // millisecond makes it due.
    clock_.Advance(1999);
    GiveThreadsTime();
    EXPECT_TRUE(target_.Runs().empty());
    clock_.Advance(1);
    ASSERT_TRUE(target_.WaitForRuns(1));
    // A further full interval gives no second run, since the runnable set no repeat count.
    clock_.Advance(2000);
    GiveThreadsTime();
    EXPECT_EQ(target_.Runs(), std::vector<std::string>{"3/4/ab"});
}

TEST_F(RunableThreadTest, RepeatCountGivesThatManyRunsOneIntervalApart) {
    auto runable = Make(1, 2000);
    runable->repeatCount = 3;
    runable->Post();
    thread_.Start(nullptr);
    for (std::size_t run = 1; run <= 3; ++run) {
        // Every run comes exactly one interval after the one before: at 1999 ms the count is still
        // one short.
        clock_.Advance(1999);
        GiveThreadsTime();
        EXPECT_EQ(target_.Runs().size(), run - 1);
        clock_.Advance(1);
        ASSERT_TRUE(target_.WaitForRuns(run));
    }
    // After the three runs, even 10000 ms more adds none.
    clock_.Advance(10000);
    GiveThreadsTime();
    EXPECT_EQ(target_.Runs().size(), 3u);
}

TEST_F(RunableThreadTest, RepeatForeverRunsUntilDestruction) {
    auto runable = Make(1, 100);
    // A count of -1 repeats without end; the test ends with the runnable still queued, and
    // destroying thread_ stops it.
    runable->repeatCount = -1;
    runable->Post();
    thread_.Start(nullptr);
    for (std::size_t run = 1; run <= 5; ++run) {
        clock_.Advance(100);
        ASSERT_TRUE(target_.WaitForRuns(run));
    }
}

TEST_F(RunableThreadTest, BlockingRunableHoldsBackTheOnesBehindIt) {
    // The 5000 ms blocker, posted first, holds back the zero-interval runnable behind it. Both
    // then run in posting order, with the default second value 0 and an empty payload.
    auto blocker = Make(1, 5000);
    blocker->blocking = true;
    blocker->Post();
    Make(2, 0)->Post();
    thread_.Start(nullptr);
    GiveThreadsTime();
    EXPECT_TRUE(target_.Runs().empty());
    clock_.Advance(5000);
    ASSERT_TRUE(target_.WaitForRuns(2));
    EXPECT_EQ(target_.Runs(), (std::vector<std::string>{"1/0/", "2/0/"}));
}

TEST_F(RunableThreadTest, PostToFrontRunsFirstWithEqualIntervals) {
    // Passing true puts the second runnable at the queue's front, so with equal intervals it runs
    // first.
    thread_.Post(Make(1, 100), false);
    thread_.Post(Make(2, 100), true);
    thread_.Start(nullptr);
    clock_.Advance(100);
    ASSERT_TRUE(target_.WaitForRuns(2));
    EXPECT_EQ(target_.Runs(), (std::vector<std::string>{"2/0/", "1/0/"}));
}

TEST_F(RunableThreadTest, WaitingPostReturnsTheResult) {
    thread_.Start(nullptr);
    auto runable = Make(5, 0);
    runable->waitMs = 5000;     // generous: the run takes a few passes
    runable->repeatCount = -1;  // a waited-for runnable runs once all the same
    // Post blocks until the worker has run Record and returns its 7.
    EXPECT_EQ(runable->Post(), 7);
    GiveThreadsTime();
    EXPECT_EQ(target_.Runs().size(), 1u);
}

TEST_F(RunableThreadTest, PosterWhoseWaitRanOutLeavesTheWorkerSafe) {
    thread_.Start(nullptr);
    auto runable = std::make_unique<TargetRunable>(&thread_, &target_, &Target::Slow);
    runable->waitMs = 1;
    EXPECT_EQ(runable->Post(), 0);  // the run takes 50 ms; the result cell outlives the wait
    GiveThreadsTime();
    // Waits out the rest of the slow run so it ends while the fixture still lives.
    std::this_thread::sleep_for(50ms);
}

TEST_F(RunableThreadTest, InvalidRunableRunsAsNoOpAndNullPostGivesZero) {
    thread_.Start(nullptr);
    // A null target makes the runnable invalid: a waited post of it returns 0 and records nothing.
    auto invalid = std::make_unique<TargetRunable>(&thread_, nullptr, &Target::Record);
    EXPECT_FALSE(invalid->IsValid());
    invalid->waitMs = 5000;
    EXPECT_EQ(invalid->Post(), 0);
    EXPECT_EQ(thread_.Post(nullptr, false), 0);
    EXPECT_TRUE(target_.Runs().empty());
}

TEST_F(RunableThreadTest, DestructionDropsQueuedRunablesWithoutRunning) {
    {
        RunableThread<0> thread(clock_);
        auto runable = std::make_unique<TargetRunable>(&thread, &target_, &Target::Record);
        // The interval is never reached because this clock is not advanced, so the thread is
        // destroyed with the runnable still queued.
        runable->intervalMs = 100000;
        runable->Post();
        thread.Start(nullptr);
    }
    EXPECT_TRUE(target_.Runs().empty());
}

TEST_F(RunableThreadTest, CloneCarriesTheFieldsButNotTheOwner) {
    auto runable = Make(3, 250);
    runable->secondValue = 4;
    runable->payload = {'x'};
    runable->repeatCount = 2;
    runable->blocking = true;
    const auto clone = runable->Clone();
    EXPECT_EQ(clone->firstValue, 3);
    EXPECT_EQ(clone->secondValue, 4);
    EXPECT_EQ(clone->payload, std::vector<uint8_t>{'x'});
    EXPECT_EQ(clone->intervalMs, 250u);
    EXPECT_EQ(clone->repeatCount, 2);
    EXPECT_TRUE(clone->blocking);
    // The cast gives back the typed runnable whose Post is called.
    EXPECT_EQ(static_cast<TargetRunable&>(*clone).Post(), 0);  // no owner to post to
}

TEST_F(RunableThreadTest, SecondStartCreatesNoThreads) {
    EXPECT_EQ(thread_.Start(nullptr), 0);
    EXPECT_EQ(thread_.Start(nullptr), 0);
    EXPECT_TRUE(thread_.IsStopping());  // not the worker
}

}  // namespace
