#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hid/HidDevice.h"
#include "hid/HidFixture.h"
#include "hid/OperationLock.h"

namespace {

using fakes::HidCall;

constexpr uint8_t kReport[8] = {0x07, 0xFF, 0xFF, 0x05, 0x04, 0x03, 0x02, 0x01};

class HidDeviceConcurrencyTest : public HidFixture {
protected:
    void SetUp() override {
        path_ = fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2).path;
        hid_.AddInterface(fakes::MakeHidInterface(0x1A2C, 0x0E24, 1, 2));
        ASSERT_TRUE(device_.Open(path_, HidDevice::kDefaultOpenMode));
        hid_.ClearCalls();
    }

    void TearDown() override { Release(); }

    // Holds the first call of `kind` inside the platform until Release().
    void BlockFirstCallOf(HidCall kind) {
        hid_.SetCallHook([this, kind](const auto& call) {
            if (call.kind == kind && !blocked_.exchange(true)) {
                entered_.set_value();
                released_.wait();
            }
        });
    }
    void WaitUntilBlocked() { entered_.get_future().wait(); }
    void Release() {
        if (!releasedOnce_.exchange(true)) {
            release_.set_value();
        }
    }

    std::wstring path_;
    HidDevice device_;
    std::atomic<bool> blocked_{false};
    std::atomic<bool> releasedOnce_{false};
    std::promise<void> entered_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
};

TEST_F(HidDeviceConcurrencyTest, TwoThreadsSetFeatureReachTheDeviceOneAfterTheOther) {
    // The pause widens the window in which a missing lock would let the calls overlap.
    hid_.SetCallHook(
        [](const auto&) { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
    constexpr int kCallsPerThread = 25;
    auto sender = [this] {
        for (int i = 0; i < kCallsPerThread; ++i) {
            EXPECT_TRUE(device_.SetFeature(kReport));
        }
    };
    std::thread first(sender);
    std::thread second(sender);
    first.join();
    second.join();

    EXPECT_EQ(hid_.MaxConcurrentCalls(HidCall::kSetFeature), 1);
    const auto calls = hid_.Calls(HidCall::kSetFeature);
    ASSERT_EQ(calls.size(), 2u * kCallsPerThread);
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_LE(calls[i - 1].finished, calls[i].started);
    }
}

TEST_F(HidDeviceConcurrencyTest, CloseDuringAWriteKeepsTheHandleUntilTheWriteEnds) {
    BlockFirstCallOf(HidCall::kWrite);
    auto write = std::async(std::launch::async, [this] { return device_.Write(kReport); });
    WaitUntilBlocked();
    device_.Close();
    EXPECT_FALSE(device_.IsOpen());
    EXPECT_EQ(CountCalls(HidCall::kCloseHandle, path_), 0u);
    Release();
    EXPECT_EQ(write.get(), 8);
    EXPECT_EQ(CountCalls(HidCall::kCloseHandle, path_), 1u);
    EXPECT_EQ(device_.Write(kReport), 0);
}

TEST_F(HidDeviceConcurrencyTest, DifferentOperationsDoNotWaitForEachOther) {
    BlockFirstCallOf(HidCall::kWrite);
    auto write = std::async(std::launch::async, [this] { return device_.Write(kReport); });
    WaitUntilBlocked();
    EXPECT_TRUE(device_.SetFeature(kReport));  // would hang if Write held a shared lock
    Release();
    EXPECT_EQ(write.get(), 8);
}

// The order in which two threads passed through the lock of one operation.
class OperationLockTest : public ::testing::Test {
protected:
    void Note(const char* step) {
        std::lock_guard lock(mutex_);
        steps_.push_back(step);
    }
    std::vector<std::string> Steps() {
        std::lock_guard lock(mutex_);
        return steps_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> steps_;
};

TEST_F(OperationLockTest, HoldsOtherThreadsOutButNotItsHolder) {
    std::promise<void> trying;
    std::thread second;
    {
        OperationLock outer("test::Operation");
        OperationLock inner("test::Operation");  // would never return without recursion
        second = std::thread([&] {
            trying.set_value();
            OperationLock held("test::Operation");
            Note("second took the lock");
        });
        // Another operation's lock is free while this one is held.
        std::async(std::launch::async, [] { OperationLock other("test::OtherOperation"); }).get();
        trying.get_future().wait();
        // A lock that held nobody out would let the second thread note itself meanwhile; a
        // slow second thread only makes this test pass without proving anything.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Note("first released the lock");
    }
    second.join();
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"first released the lock", "second took the lock"}));
}

}  // namespace
