#include "driver/core/FilterDriver.h"

#include <gtest/gtest.h>

namespace drivercore {
namespace {

using filterproto::Status;

struct SentAnswer {
    ClientId client;
    uint32_t requestId;
    Status status;
    std::vector<uint8_t> output;
    bool operator==(const SentAnswer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SentAnswer& answer) {
    out << "client " << answer.client << " request " << answer.requestId << " status "
        << int(answer.status) << " output";
    for (const uint8_t byte : answer.output) {
        out << ' ' << int(byte);
    }
    return out;
}

class RecordingAnswers : public IFilterAnswers {
public:
    void Answer(ClientId client, uint32_t requestId, Status status,
                const std::vector<uint8_t>& output) override {
        sent.push_back({client, requestId, status, output});
    }
    std::vector<SentAnswer> Take() { return std::exchange(sent, {}); }
    std::vector<SentAnswer> sent;
};

// Keeps the keys that reached the system.
class RecordingTrace : public IFilterTrace {
public:
    void OnRequest(ClientId, uint32_t, std::size_t, bool) override {}
    void OnKey(uint32_t code, bool pressed, bool withheld, int) override {
        if (!withheld) {
            system.push_back({code, pressed});
        }
    }
    void OnStrayRelease(uint32_t, int) override {}
    void OnListCleared() override {}
    std::vector<std::pair<uint32_t, bool>> system;
};

constexpr uint32_t kA = 0x70004;
constexpr uint32_t kB = 0x70005;
constexpr uint32_t kVolumeUp = 0xC00E9;

std::vector<uint8_t> DivertedList(std::initializer_list<uint32_t> codes) {
    std::vector<uint8_t> list(filterproto::kDivertedListBytes, 0);
    std::size_t offset = 0;
    for (const uint32_t code : codes) {
        list[offset] = static_cast<uint8_t>(code);
        list[offset + 1] = static_cast<uint8_t>(code >> 8);
        list[offset + 2] = static_cast<uint8_t>(code >> 16);
        list[offset + 3] = FilterDriver::kDivertedFlag;
        offset += 4;
    }
    return list;
}

class FilterDriverTest : public testing::Test {
protected:
    void SetUp() override { driver_.OnClientOpened(1); }
    void Request(uint32_t id, uint32_t code, std::vector<uint8_t> input = {}, uint32_t capacity = 0,
                 ClientId client = 1) {
        driver_.OnRequest(client, id, code, input, capacity);
    }
    void AskNextKey(uint32_t id, ClientId client = 1) {
        Request(id, filterproto::kNextKeyEvent, {}, 4, client);
    }
    RecordingTrace trace_;
    RecordingAnswers answers_;
    FilterDriver driver_{answers_, trace_};
};

TEST_F(FilterDriverTest, ControlRequestsCompleteAtOnce) {
    Request(1, filterproto::kStartMonitorFirst);
    Request(2, filterproto::kStartMonitorSecond);
    Request(3, filterproto::kResumeMonitor, {0, 0, 0, 0});
    Request(4, filterproto::kSetDivertedKeys, DivertedList({kA}));
    Request(5, filterproto::kSetDivertedKeys, std::vector<uint8_t>(256, 0));
    const std::vector<SentAnswer> expected = {
        {1, 1, filterproto::kCompleted, {}}, {1, 2, filterproto::kCompleted, {}},
        {1, 3, filterproto::kCompleted, {}}, {1, 4, filterproto::kCompleted, {}},
        {1, 5, filterproto::kCompleted, {}},
    };
    EXPECT_EQ(answers_.Take(), expected);
}

TEST_F(FilterDriverTest, RequestsItCannotServeFail) {
    Request(1, 0x226000);
    Request(2, filterproto::kResumeMonitor, {});
    Request(3, filterproto::kSetDivertedKeys, std::vector<uint8_t>(1028, 0));
    Request(4, filterproto::kSetDivertedKeys, std::vector<uint8_t>(3, 0));
    Request(5, filterproto::kNextKeyEvent, {}, 3);
    for (const SentAnswer& answer : answers_.Take()) {
        EXPECT_EQ(answer.status, filterproto::kFailed) << answer;
    }
}

TEST_F(FilterDriverTest, APendingRequestIsCompletedByTheNextKey) {
    AskNextKey(7);
    EXPECT_TRUE(answers_.Take().empty());
    driver_.InjectKey(kA, true);
    driver_.InjectKey(kA, false);
    EXPECT_EQ(answers_.Take(),
              (std::vector<SentAnswer>{{1, 7, filterproto::kCompleted, {0x04, 0x00, 0x07, 0x01}}}));
    AskNextKey(8);  // the release waited in the queue
    EXPECT_EQ(answers_.Take(),
              (std::vector<SentAnswer>{{1, 8, filterproto::kCompleted, {0x04, 0x00, 0x07, 0x00}}}));
}

TEST_F(FilterDriverTest, HeldReportsAreToldAtTheReleaseInTheirOrder) {
    Request(1, filterproto::kSetDivertedKeys, DivertedList({kB}));
    answers_.Take();
    AskNextKey(2);
    AskNextKey(3);
    driver_.HoldReports();
    EXPECT_TRUE(driver_.InjectKey(kA, true));  // decided at once, told later
    EXPECT_FALSE(driver_.InjectKey(kB, true));
    EXPECT_FALSE(driver_.InjectKey(kVolumeUp, false));  // stray: nothing to pass on
    EXPECT_TRUE(answers_.Take().empty());
    EXPECT_TRUE(trace_.system.empty());
    driver_.ReleaseReports();
    EXPECT_EQ(answers_.Take(),
              (std::vector<SentAnswer>{{1, 2, filterproto::kCompleted, {0x04, 0x00, 0x07, 0x01}},
                                       {1, 3, filterproto::kCompleted, {0x05, 0x00, 0x07, 0x01}}}));
    EXPECT_EQ(trace_.system, (std::vector<std::pair<uint32_t, bool>>{{kA, true}}));
    AskNextKey(4);  // the stray release was queued after them
    EXPECT_EQ(answers_.Take(),
              (std::vector<SentAnswer>{{1, 4, filterproto::kCompleted, {0xE9, 0x00, 0x0C, 0x00}}}));
    driver_.InjectKey(kA, false);  // no longer held: told at once
    AskNextKey(5);
    EXPECT_EQ(answers_.Take().size(), 1u);
}

TEST_F(FilterDriverTest, KeysAreReportedOnlyWhileAClientMonitors) {
    driver_.InjectKey(kA, true);
    AskNextKey(1);
    EXPECT_TRUE(answers_.Take().empty());
    driver_.OnCancel(1, 1);
    EXPECT_EQ(answers_.Take(), (std::vector<SentAnswer>{{1, 1, filterproto::kCancelled, {}}}));
    driver_.InjectKey(kB, true);  // nobody listens: not kept for later
    Request(2, filterproto::kStartMonitorFirst);
    AskNextKey(3);
    driver_.InjectKey(kVolumeUp, true);
    const auto sent = answers_.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (SentAnswer{1, 3, filterproto::kCompleted, {0xE9, 0x00, 0x0C, 0x01}}));
}

TEST_F(FilterDriverTest, CancelOfAnUnknownOrAnsweredRequestDoesNothing) {
    AskNextKey(1);
    driver_.InjectKey(kA, true);
    answers_.Take();
    driver_.OnCancel(1, 1);
    driver_.OnCancel(1, 99);
    driver_.OnCancel(42, 1);
    EXPECT_TRUE(answers_.Take().empty());
}

TEST_F(FilterDriverTest, EveryMonitoringClientHearsEveryKey) {
    driver_.OnClientOpened(2);
    AskNextKey(1, 1);
    AskNextKey(1, 2);
    driver_.InjectKey(kA, true);
    EXPECT_EQ(answers_.Take().size(), 2u);
}

TEST_F(FilterDriverTest, DivertedKeysAreWithheldAndOthersPassThrough) {
    Request(1, filterproto::kSetDivertedKeys, DivertedList({kA, kVolumeUp}));
    EXPECT_FALSE(driver_.InjectKey(kA, true));
    EXPECT_TRUE(driver_.InjectKey(kB, true));
    EXPECT_FALSE(driver_.InjectKey(kVolumeUp, true));
    EXPECT_FALSE(driver_.InjectKey(kA, false));
    EXPECT_EQ(trace_.system, (std::vector<std::pair<uint32_t, bool>>{{kB, true}}));
    EXPECT_EQ(driver_.DivertedKeys().size(), 2u);
}

TEST_F(FilterDriverTest, ListEntriesCarryTheWholeSixteenBitUsage) {
    constexpr uint32_t kBrowserHome = 0xC0223;
    constexpr uint32_t kLowByteTwin = 0xC0023;
    Request(1, filterproto::kSetDivertedKeys, DivertedList({kBrowserHome}));
    EXPECT_FALSE(driver_.InjectKey(kBrowserHome, true));
    EXPECT_TRUE(driver_.InjectKey(kLowByteTwin, true));
    EXPECT_TRUE(driver_.IsWithheld(kBrowserHome));
    EXPECT_FALSE(driver_.IsWithheld(kLowByteTwin));
}

TEST_F(FilterDriverTest, AKeyDownBeforeItWasListedKeepsItsStrokeWithTheSystem) {
    EXPECT_TRUE(driver_.InjectKey(kA, true));
    Request(1, filterproto::kSetDivertedKeys, DivertedList({kA}));
    EXPECT_FALSE(driver_.IsWithheld(kA));  // its repeats go on to the system
    EXPECT_TRUE(driver_.InjectKey(kA, false));
    EXPECT_FALSE(driver_.InjectKey(kA, true));
    EXPECT_TRUE(driver_.IsWithheld(kA));
}

TEST_F(FilterDriverTest, OnlySlotsWithTheDivertedFlagDivert) {
    std::vector<uint8_t> list = DivertedList({kA});
    list[3] = 0x01;
    Request(1, filterproto::kSetDivertedKeys, list);
    EXPECT_TRUE(driver_.InjectKey(kA, true));
}

TEST_F(FilterDriverTest, AReleaseFollowsItsPressWhenTheListChangesInBetween) {
    Request(1, filterproto::kSetDivertedKeys, DivertedList({kA}));
    EXPECT_FALSE(driver_.InjectKey(kA, true));
    EXPECT_TRUE(driver_.InjectKey(kB, true));
    Request(2, filterproto::kSetDivertedKeys, DivertedList({kB}));
    EXPECT_FALSE(driver_.InjectKey(kA, false));
    EXPECT_TRUE(driver_.InjectKey(kB, false));
}

// Found by fuzzing: press A, divert A, press A again (a repeat), release A. The release must
// reach the system, which saw A go down.
TEST_F(FilterDriverTest, AKeyTheSystemHoldsKeepsItsReleaseAfterItIsDiverted) {
    EXPECT_TRUE(driver_.InjectKey(kA, true));
    Request(1, filterproto::kSetDivertedKeys, DivertedList({kA}));
    EXPECT_TRUE(driver_.InjectKey(kA, true));
    EXPECT_TRUE(driver_.InjectKey(kA, false));
    ASSERT_EQ(trace_.system.size(), 3u);
    EXPECT_EQ(trace_.system.back(), std::make_pair(kA, false));
    EXPECT_FALSE(driver_.InjectKey(kA, true));  // a new stroke is diverted
    EXPECT_FALSE(driver_.InjectKey(kA, false));
}

TEST_F(FilterDriverTest, TheKeyboardLeavingLetsGoOfEveryHeldKey) {
    AskNextKey(7);
    Request(1, filterproto::kSetDivertedKeys, DivertedList({kA}));
    driver_.InjectKey(kA, true);
    driver_.InjectKey(kB, true);
    answers_.Take();
    driver_.KeyboardGone();
    for (uint32_t id = 8; id <= 10; ++id) {
        AskNextKey(id);
    }
    std::vector<std::vector<uint8_t>> heard;  // the client hears every key, as always ...
    for (const SentAnswer& answer : answers_.Take()) {
        heard.push_back(answer.output);
    }
    EXPECT_EQ(heard,
              (std::vector<std::vector<uint8_t>>{
                  {0x05, 0x00, 0x07, 0x01}, {0x04, 0x00, 0x07, 0x00}, {0x05, 0x00, 0x07, 0x00}}));
    // ... and the system gets the release of B
    ASSERT_EQ(trace_.system.size(), 2u);
    EXPECT_EQ(trace_.system.back(), std::make_pair(kB, false));
    EXPECT_FALSE(driver_.InjectKey(kA, false));  // forgotten: no second release anywhere
    EXPECT_EQ(trace_.system.size(), 2u);
}

TEST_F(FilterDriverTest, TheLastClientToLeaveTakesTheListWithIt) {
    driver_.OnClientOpened(2);
    Request(1, filterproto::kSetDivertedKeys, DivertedList({kA}));
    driver_.OnClientClosed(1);
    EXPECT_FALSE(driver_.InjectKey(kA, true));
    EXPECT_FALSE(driver_.InjectKey(kA, false));
    driver_.OnClientClosed(2);
    EXPECT_TRUE(driver_.DivertedKeys().empty());
    EXPECT_TRUE(driver_.InjectKey(kA, true));
}

TEST_F(FilterDriverTest, AClientThatNeverReadsCannotGrowWithoutBound) {
    Request(1, filterproto::kStartMonitorFirst);
    for (int i = 0; i < 1000; ++i) {
        driver_.InjectKey(kA, i % 2 == 0);
    }
    for (uint32_t id = 0; id < FilterDriver::kMaxPendingPerClient + 4; ++id) {
        AskNextKey(100 + id);
    }
    const auto sent = answers_.Take();
    ASSERT_EQ(sent.size(), 1u + FilterDriver::kMaxPendingPerClient + 4);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].status, filterproto::kCompleted);  // the queue kept the newest keys
    }
    AskNextKey(999);  // the queue held kMaxQueuedEvents; fewer than that were asked for
    EXPECT_EQ(answers_.Take().size(), 1u);
}

TEST_F(FilterDriverTest, AClientCannotPileUpPendingRequests) {
    for (uint32_t id = 0; id < FilterDriver::kMaxPendingPerClient; ++id) {
        AskNextKey(id);
    }
    EXPECT_TRUE(answers_.Take().empty());
    AskNextKey(100);
    EXPECT_EQ(answers_.Take(), (std::vector<SentAnswer>{{1, 100, filterproto::kFailed, {}}}));
}

}  // namespace
}  // namespace drivercore
