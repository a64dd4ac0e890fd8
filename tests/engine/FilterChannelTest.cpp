#include "engine/FilterChannel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Eventually.h"
#include "FakeFilterPeer.h"
#include "TempVhidRoot.h"
#include "TestClocks.h"
#include "fakes/ClosingSocket.h"
#include "fakes/TraceCapture.h"
#include "platform/FilterProtocol.h"
#include "platform/linux/UnixSocket.h"

namespace {

using namespace std::chrono_literals;
using Event = std::tuple<uint16_t, uint16_t, bool>;

// An observer that records what it is given, in a shared call log, and answers `result`.
class Observer {
public:
    Observer(char name, std::vector<char>& callLog, std::mutex& logMutex, int32_t result = 0)
        : name_(name), callLog_(callLog), logMutex_(logMutex), result_(result) {}

    int32_t On(uint16_t page, uint16_t usage, bool pressed) {
        std::lock_guard lock(logMutex_);
        callLog_.push_back(name_);
        events_.emplace_back(page, usage, pressed);
        return result_;
    }
    std::vector<Event> Events() const {
        std::lock_guard lock(logMutex_);
        return events_;
    }

private:
    char name_;
    std::vector<char>& callLog_;
    std::mutex& logMutex_;
    int32_t result_;
    std::vector<Event> events_;
};

std::size_t CountCode(const std::vector<FakeFilterPeer::Request>& requests, uint32_t code) {
    return std::count_if(requests.begin(), requests.end(),
                         [code](const auto& request) { return request.code == code; });
}

class FilterChannelTest : public ::testing::Test {
protected:
    FilterChannelTest() : peer_(TempFilterSocketPath()) {}

    // Starts monitoring with one observer and waits for its first key request.
    void StartWith(Observer& observer) {
        channel_->AddObserver(&observer, &Observer::On);
        channel_->Device().Open();
        ASSERT_TRUE(channel_->Device().IsOpen());
        ASSERT_TRUE(channel_->StartMonitor());
        ASSERT_TRUE(peer_.WaitForPendingKey());
    }
    // Sends a key and waits until the next request is pending again, so the event was handled.
    void Key(std::array<uint8_t, 4> record) {
        ASSERT_TRUE(peer_.SendKey(record));
        ASSERT_TRUE(peer_.WaitForRequests([&](const auto& requests) {
            return CountCode(requests, filterproto::kNextKeyEvent) > keyRequests_;
        }));
        ++keyRequests_;
        ASSERT_TRUE(peer_.WaitForPendingKey());
    }

    FakeFilterPeer peer_;
    std::unique_ptr<FilterChannel> channel_ = std::make_unique<FilterChannel>();
    std::vector<char> calls_;
    std::mutex callsMutex_;
    std::size_t keyRequests_ = 1;
};

TEST_F(FilterChannelTest, StartMonitorSendsBothStartRequestsThenKeepsOneKeyRequestPending) {
    Observer observer('a', calls_, callsMutex_);
    StartWith(observer);
    const auto requests = peer_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].code, filterproto::kStartMonitorFirst);
    EXPECT_EQ(requests[1].code, filterproto::kStartMonitorSecond);
    EXPECT_EQ(requests[2].code, filterproto::kNextKeyEvent);
    EXPECT_EQ(requests[2].outputCapacity, 4u);
    EXPECT_EQ(peer_.PendingKeys(), 1u);
}

TEST_F(FilterChannelTest, KeyRecordsAreDeliveredAsPagePressedAndUsage) {
    Observer observer('a', calls_, callsMutex_);
    StartWith(observer);
    Key({0x04, 0x00, 0x07, 0x01});
    Key({0x04, 0x00, 0x07, 0x00});
    Key({0x04, 0x00, 0x07, 0x03});  // only bit 0 counts
    Key({0xE9, 0x01, 0x0C, 0x01});
    EXPECT_EQ(
        observer.Events(),
        (std::vector<Event>{
            {0x07, 0x04, true}, {0x07, 0x04, false}, {0x07, 0x04, true}, {0x0C, 0x1E9, true}}));
}

TEST_F(FilterChannelTest, WithoutObserversNoKeyRequestIsIssued) {
    channel_->Device().Open();
    ASSERT_TRUE(channel_->StartMonitor());
    ASSERT_TRUE(peer_.WaitForRequests([](const auto& requests) { return requests.size() >= 2; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(CountCode(peer_.Requests(), filterproto::kNextKeyEvent), 0u);
}

TEST_F(FilterChannelTest, NewestObserverSeesEventsFirstAndMayConsumeThem) {
    Observer older('o', calls_, callsMutex_);
    Observer consuming('c', calls_, callsMutex_, 1);
    StartWith(older);
    channel_->AddObserver(&consuming, &Observer::On);
    Key({0x04, 0x00, 0x07, 0x01});
    EXPECT_EQ(older.Events().size(), 0u);
    channel_->RemoveObserver(&consuming, &Observer::On);
    Key({0x05, 0x00, 0x07, 0x01});
    EXPECT_EQ(older.Events(), (std::vector<Event>{{0x07, 0x05, true}}));

    Observer passing('p', calls_, callsMutex_, 0);
    channel_->AddObserver(&passing, &Observer::On);
    Key({0x06, 0x00, 0x07, 0x01});
    std::lock_guard lock(callsMutex_);
    EXPECT_EQ(calls_, (std::vector<char>{'c', 'o', 'p', 'o'}));
}

TEST_F(FilterChannelTest, SameObserverAddedTwiceIsListedOnce) {
    Observer observer('a', calls_, callsMutex_);
    channel_->AddObserver(&observer, &Observer::On);
    StartWith(observer);
    Key({0x04, 0x00, 0x07, 0x01});
    EXPECT_EQ(observer.Events().size(), 1u);
    channel_->RemoveObserver(&observer, &Observer::On);
    // The list is empty again: the pending request is answered, then no new one is issued.
    ASSERT_TRUE(peer_.SendKey({0x05, 0x00, 0x07, 0x01}));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(observer.Events().size(), 1u);
    EXPECT_EQ(peer_.PendingKeys(), 0u);
}

TEST_F(FilterChannelTest, StartMonitorAgainEndsTheRunningThreadFirst) {
    Observer observer('a', calls_, callsMutex_);
    StartWith(observer);
    ASSERT_TRUE(channel_->StartMonitor());
    ASSERT_TRUE(peer_.WaitForCancels(1));
    ASSERT_TRUE(peer_.WaitForRequests(
        [](const auto& requests) { return CountCode(requests, filterproto::kNextKeyEvent) == 2; }));
    const auto requests = peer_.Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[3].code, filterproto::kStartMonitorFirst);
    EXPECT_EQ(requests[4].code, filterproto::kStartMonitorSecond);
    EXPECT_EQ(requests[5].code, filterproto::kNextKeyEvent);
    keyRequests_ = 2;
    Key({0x04, 0x00, 0x07, 0x01});
    EXPECT_EQ(observer.Events().size(), 1u);
}

TEST_F(FilterChannelTest, RequestWhileTheKeyRequestIsPendingGetsItsOwnAnswer) {
    Observer observer('a', calls_, callsMutex_);
    StartWith(observer);
    const uint32_t zero = 0;
    EXPECT_EQ(channel_->Device().Request(filterproto::kResumeMonitor, &zero, 4, nullptr, 0), 1);
    EXPECT_EQ(peer_.PendingKeys(), 1u);
    Key({0x04, 0x00, 0x07, 0x01});
    EXPECT_EQ(observer.Events(), (std::vector<Event>{{0x07, 0x04, true}}));
}

TEST_F(FilterChannelTest, StopMonitorWithdrawsThePendingRequestAndAStartResumes) {
    Observer observer('a', calls_, callsMutex_);
    StartWith(observer);
    channel_->StopMonitor();
    EXPECT_TRUE(peer_.WaitForCancels(1));
    EXPECT_EQ(peer_.PendingKeys(), 0u);
    EXPECT_FALSE(peer_.SendKey({0x04, 0x00, 0x07, 0x01}));

    ASSERT_TRUE(channel_->StartMonitor());  // and monitoring starts again
    ASSERT_TRUE(peer_.WaitForPendingKey());
    keyRequests_ = 2;
    Key({0x05, 0x00, 0x07, 0x01});
    EXPECT_EQ(observer.Events(), (std::vector<Event>{{0x07, 0x05, true}}));
}

// A fresh connection would let the events between the two go astray; the live one stays.
TEST_F(FilterChannelTest, ReopeningKeepsALiveConnectionAndSendsTheListAgain) {
    Observer observer('a', calls_, callsMutex_);
    StartWith(observer);
    const std::vector<uint8_t> list = {0x92, 0x01, 0x0C, 0x02};
    ASSERT_TRUE(channel_->Device().SendDivertedKeys(list));
    for (int i = 0; i < 3; ++i) {
        channel_->Device().Open();
    }
    Key({0x04, 0x00, 0x07, 0x01});
    EXPECT_EQ(observer.Events(), (std::vector<Event>{{0x07, 0x04, true}}));
    const auto requests = peer_.Requests();
    EXPECT_EQ(CountCode(requests, filterproto::kSetDivertedKeys), 4u);
    EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), [&](const auto& request) {
        return request.connection == 1 &&
               (request.code != filterproto::kSetDivertedKeys || request.input == list);
    }));
}

TEST_F(FilterChannelTest, DestructionClearsTheDivertedListAndCloses) {
    Observer observer('a', calls_, callsMutex_);
    StartWith(observer);
    channel_.reset();
    ASSERT_TRUE(peer_.WaitForClosed(1));
    const auto requests = peer_.Requests();
    const auto clear = std::find_if(requests.begin(), requests.end(), [](const auto& request) {
        return request.code == filterproto::kSetDivertedKeys;
    });
    ASSERT_NE(clear, requests.end());
    EXPECT_EQ(clear->input, std::vector<uint8_t>(256, 0));
}

TEST_F(FilterChannelTest, RequestsCarryTheirInputAndReportCompletion) {
    channel_->Device().Open();
    const uint32_t zero = 0;
    EXPECT_EQ(channel_->Device().Request(filterproto::kResumeMonitor, &zero, 4, nullptr, 0), 1);
    const auto requests = peer_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].input, std::vector<uint8_t>(4, 0));
}

TEST(FilterChannelWithoutDriverTest, EverythingFailsQuietly) {
    ::unlink(TempFilterSocketPath().c_str());
    FilterChannel channel;
    channel.Device().Open();
    EXPECT_FALSE(channel.Device().IsOpen());
    EXPECT_EQ(channel.Device().Request(filterproto::kStartMonitorFirst, nullptr, 0, nullptr, 0), 0);
    EXPECT_TRUE(channel.StartMonitor());
    channel.StopMonitor();
}

}  // namespace

namespace {

class LinkListener : public HidUsbFilter::IFilterLinkListener {
public:
    void OnFilterLinkLost() override { ++lost; }
    std::atomic<int> lost{0};
};

// A channel monitoring with one observer, whose driver is about to go away.
class FilterChannelDriverGoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        channel_.SetLinkListener(&listener_);
        channel_.AddObserver(&observer_, &Observer::On);
        channel_.Device().Open();
        channel_.Device().SendDivertedKeys(list_);
        ASSERT_TRUE(channel_.StartMonitor());
        ASSERT_TRUE(peer_->WaitForPendingKey());
    }
    void TearDown() override { channel_.SetLinkListener(nullptr); }

    const std::vector<uint8_t> list_ = {0x04, 0x00, 0x07, 0x02};
    std::unique_ptr<FakeFilterPeer> peer_ =
        std::make_unique<FakeFilterPeer>(TempFilterSocketPath());
    std::vector<char> calls_;
    std::mutex callsMutex_;
    Observer observer_{'a', calls_, callsMutex_};
    LinkListener listener_;
    FilterChannel channel_;
};

TEST_F(FilterChannelDriverGoneTest, PendingWaitEndsAndLaterRequestsFail) {
    peer_.reset();  // the driver goes away with a request pending
    const uint32_t zero = 0;
    EXPECT_EQ(channel_.Device().Request(filterproto::kResumeMonitor, &zero, 4, nullptr, 0), 0);
    channel_.StopMonitor();
    EXPECT_TRUE(observer_.Events().empty());
}

TEST_F(FilterChannelDriverGoneTest, LossIsToldAndTheDriverThatComesBackGetsTheListAgain) {
    peer_.reset();
    peer_ = std::make_unique<FakeFilterPeer>(TempFilterSocketPath());
    ASSERT_TRUE(peer_->WaitForPendingKey());  // reconnected without a new Open
    EXPECT_EQ(listener_.lost.load(), 1);
    // The list comes before the start requests: the driver keeps a listed key's events for the
    // connection from then on, and a key reported before it is listed would also reach the
    // system.
    const auto requests = peer_->Requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].code, filterproto::kSetDivertedKeys);
    EXPECT_EQ(requests[0].input, list_);
    EXPECT_EQ(requests[1].code, filterproto::kStartMonitorFirst);
    EXPECT_EQ(requests[2].code, filterproto::kStartMonitorSecond);
    ASSERT_TRUE(peer_->SendKey({0x04, 0x00, 0x07, 0x01}));
    ASSERT_TRUE(peer_->WaitForPendingKey());
    EXPECT_EQ(observer_.Events(), (std::vector<Event>{{0x07, 0x04, true}}));
}

// A driver that takes connections but never reads: once the socket buffer is full, a send
// gives up after its bound instead of holding the caller (and StopMonitor) for ever.
TEST(FilterChannelHungDriverTest, AFullSocketBufferDoesNotBlockStopMonitor) {
    ::unlink(TempFilterSocketPath().c_str());
    const platform::UniqueFd hung = platform::ListenUnixSocket(TempFilterSocketPath());
    ASSERT_TRUE(hung.valid());
    std::vector<char> calls;
    std::mutex callsMutex;
    Observer observer('a', calls, callsMutex);
    FilterChannel channel;
    channel.AddObserver(&observer, &Observer::On);
    channel.Device().Open();
    ASSERT_TRUE(channel.Device().IsOpen());
    auto stopped = std::async(std::launch::async, [&] {
        channel.StartMonitor();
        const std::vector<uint8_t> flood(4 << 20, 0);
        channel.Device().Request(filterproto::kSetDivertedKeys, flood.data(),
                                 static_cast<uint32_t>(flood.size()), nullptr, 0);
        channel.StopMonitor();
    });
    EXPECT_EQ(stopped.wait_for(30s), std::future_status::ready);
}

}  // namespace

namespace {

std::size_t TracesWith(const fakes::TraceCapture& traces, const std::string& text) {
    const auto lines = traces.Lines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// The channel's clock stands still unless the test moves it, so every reconnection that comes
// without it was meant to come at once.
class FilterChannelBackOffTest : public ::testing::Test {
protected:
    void Start() {
        channel_.AddObserver(&observer_, &Observer::On);
        channel_.Device().Open();
        ASSERT_TRUE(channel_.StartMonitor());
    }
    // The monitor thread has looked at the clock `looks` times since the call, each time
    // seeing the time as it is now: it had the time to act on it, whatever the machine's load.
    bool Looked(uint64_t looks) {
        const uint64_t from = clock_.Reads();
        return Eventually([&] { return clock_.Reads() >= from + looks + 1; });
    }

    fakes::TraceCapture traces_;
    ManualClock clock_;
    std::vector<char> calls_;
    std::mutex callsMutex_;
    Observer observer_{'a', calls_, callsMutex_};
    FilterChannel channel_{clock_};
};

// A driver that takes each connection and hangs up at once: the tries come as far apart as the
// back-off says, growing to a second, and the loss is traced once, not once per try.
TEST_F(FilterChannelBackOffTest, ADriverThatHangsUpAtOnceIsTriedFurtherAndFurtherApart) {
    fakes::ClosingSocket driver(TempFilterSocketPath());
    ASSERT_TRUE(driver.listening());
    Start();
    ASSERT_TRUE(Eventually([&] { return driver.Accepted() >= 2; }));  // the first try: at once
    ASSERT_TRUE(Looked(10));
    EXPECT_EQ(driver.Accepted(), 2u) << "tried again while the clock stood still";
    // Ten seconds in tenths: tries 10, 20, 40, ... ms apart, then one a second. The tenths
    // at which a try is due; each tenth is taken only once the thread has seen it.
    const std::set<int> due{1, 2, 3, 4, 6, 10, 17, 27, 37, 47, 57, 67, 77, 87, 97};
    std::size_t tries = 2;
    for (int tenth = 1; tenth <= 100; ++tenth) {
        clock_.Advance(100);
        ASSERT_TRUE(Looked(1));
        tries += due.count(tenth);
        ASSERT_TRUE(Eventually([&] { return driver.Accepted() >= tries; })) << "tenth " << tenth;
        EXPECT_EQ(driver.Accepted(), tries) << "tenth " << tenth;
    }
    channel_.StopMonitor();
    EXPECT_EQ(driver.Accepted(), tries);
    EXPECT_EQ(TracesWith(traces_, "filter: no link to the driver"), 1u);
    EXPECT_EQ(TracesWith(traces_, "filter: the link to the driver holds again"), 0u);
}

// A connection that delivered a key held: its loss is followed by a try at once. One that was
// lost before it held waits its turn.
TEST_F(FilterChannelBackOffTest, AConnectionThatDeliveredStartsThePausesAfresh) {
    FakeFilterPeer peer(TempFilterSocketPath());
    Start();
    ASSERT_TRUE(peer.WaitForPendingKey(1));
    ASSERT_TRUE(peer.SendKey({0x04, 0x00, 0x07, 0x01}));
    ASSERT_TRUE(peer.WaitForPendingKey(1));
    peer.DropClients();
    ASSERT_TRUE(peer.WaitForPendingKey(2));  // though the clock stands still
    peer.DropClients();
    // A try would hold the thread in its key request, away from the clock.
    EXPECT_TRUE(Looked(10)) << "tried again before the pause";
    EXPECT_EQ(peer.PendingKeys(), 0u) << "tried again before the pause";
    clock_.Advance(FilterChannel::kLongestBackOffMs);
    ASSERT_TRUE(peer.WaitForPendingKey(3));
    ASSERT_TRUE(peer.SendKey({0x05, 0x00, 0x07, 0x01}));
    ASSERT_TRUE(peer.WaitForPendingKey(3));
    channel_.StopMonitor();
    EXPECT_EQ(TracesWith(traces_, "filter: no link to the driver"), 1u);
    EXPECT_EQ(TracesWith(traces_, "filter: the link to the driver holds again"), 1u);
    EXPECT_EQ(observer_.Events(), (std::vector<Event>{{0x07, 0x04, true}, {0x07, 0x05, true}}));
}

}  // namespace
