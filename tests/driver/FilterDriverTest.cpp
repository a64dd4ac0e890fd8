#include "driver/core/FilterDriver.h"

#include <gtest/gtest.h>

#include <set>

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
    void Disconnect(ClientId client) override { disconnected.push_back(client); }
    std::vector<SentAnswer> Take() { return std::exchange(sent, {}); }
    std::vector<SentAnswer> sent;
    std::vector<ClientId> disconnected;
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
    void OnListEnded(ClientId) override {}
    void OnClientDropped(ClientId) override {}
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
    void Divert(ClientId client, std::initializer_list<uint32_t> codes) {
        Request(nextId_++, filterproto::kSetDivertedKeys, DivertedList(codes), 0, client);
    }
    // The keys the client is told from now on, asking one at a time until none is left.
    std::vector<std::pair<uint32_t, bool>> Drain(ClientId client) {
        answers_.Take();
        std::vector<std::pair<uint32_t, bool>> told;
        for (;;) {
            AskNextKey(nextId_++, client);
            const std::vector<SentAnswer> sent = answers_.Take();
            if (sent.empty()) {
                return told;
            }
            const FilterKeyRecord record = FilterKeyRecord::Decode(sent.front().output.data());
            told.emplace_back(uint32_t{record.usagePage} << 16 | record.usage, record.pressed());
        }
    }
    uint32_t nextId_ = 1000;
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

// What a client believes is down after being told `told`, starting from `held`; a release of a
// key it does not hold is a fault.
::testing::AssertionResult Replay(std::set<uint32_t>& held,
                                  const std::vector<std::pair<uint32_t, bool>>& told) {
    for (const auto& [code, pressed] : told) {
        if (!pressed && held.erase(code) == 0) {
            return ::testing::AssertionFailure() << "a lone release of " << std::hex << code;
        }
        if (pressed) {
            held.insert(code);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(FilterDriverTest, EachClientHasItsOwnList) {
    driver_.OnClientOpened(2);
    Request(1, filterproto::kStartMonitorFirst, {}, 0, 1);
    Request(2, filterproto::kStartMonitorFirst, {}, 0, 2);
    Divert(1, {kA});
    Divert(2, {kB});
    Divert(2, {kB});  // a client's new list replaces only its own
    EXPECT_FALSE(driver_.InjectKey(kA, true));
    EXPECT_FALSE(driver_.InjectKey(kB, true));
    EXPECT_TRUE(driver_.InjectKey(kVolumeUp, true));
    using Told = std::vector<std::pair<uint32_t, bool>>;
    // A withheld key goes only to the client that lists it; a key the system got, to all.
    EXPECT_EQ(Drain(1), (Told{{kA, true}, {kVolumeUp, true}}));
    EXPECT_EQ(Drain(2), (Told{{kB, true}, {kVolumeUp, true}}));
    EXPECT_EQ(driver_.DivertedKeys().size(), 2u);
}

TEST_F(FilterDriverTest, AKeyTwoClientsListIsWithheldOnceAndToldToBoth) {
    driver_.OnClientOpened(2);
    Divert(1, {kA});
    Divert(2, {kA, kB});
    EXPECT_FALSE(driver_.InjectKey(kA, true));
    EXPECT_FALSE(driver_.InjectKey(kA, false));
    using Told = std::vector<std::pair<uint32_t, bool>>;
    EXPECT_EQ(Drain(1), (Told{{kA, true}, {kA, false}}));
    EXPECT_EQ(Drain(2), (Told{{kA, true}, {kA, false}}));
    EXPECT_TRUE(trace_.system.empty());
    EXPECT_EQ(driver_.DivertedKeys().size(), 2u);
}

// A program that dies while another client stays connected leaves no key dead.
TEST_F(FilterDriverTest, AClientsListEndsWithItsConnection) {
    driver_.OnClientOpened(2);
    Divert(1, {kA});
    Divert(2, {kB});
    driver_.OnClientClosed(1);
    EXPECT_TRUE(driver_.InjectKey(kA, true));
    EXPECT_TRUE(driver_.InjectKey(kA, false));
    EXPECT_FALSE(driver_.InjectKey(kB, true));
    EXPECT_EQ(driver_.DivertedKeys().size(), 1u);
    driver_.OnClientClosed(2);
    EXPECT_TRUE(driver_.DivertedKeys().empty());
}

// The press went to the client alone, so the release does too, even once it no longer lists
// the key or has gone; the system never sees a lone release.
TEST_F(FilterDriverTest, AWithheldStrokeEndsWithTheClientsThatGotItsPress) {
    driver_.OnClientOpened(2);
    Divert(1, {kA});
    EXPECT_FALSE(driver_.InjectKey(kA, true));
    Divert(1, {});
    Divert(2, {kA});
    EXPECT_FALSE(driver_.InjectKey(kA, true));  // a repeat belongs to the stroke
    EXPECT_FALSE(driver_.InjectKey(kA, false));
    using Told = std::vector<std::pair<uint32_t, bool>>;
    EXPECT_EQ(Drain(1), (Told{{kA, true}, {kA, true}, {kA, false}}));
    EXPECT_TRUE(Drain(2).empty());
    EXPECT_TRUE(trace_.system.empty());

    EXPECT_FALSE(driver_.InjectKey(kA, true));  // a new stroke: client 2's now
    driver_.OnClientClosed(2);
    EXPECT_FALSE(driver_.InjectKey(kA, false));  // the system never saw it go down
    EXPECT_TRUE(trace_.system.empty());
    EXPECT_TRUE(driver_.InjectKey(kA, true));
}

// A client's listed keys wait for it from the moment the list arrives, whether it has asked
// for keys yet or has just cancelled its requests: they are withheld from the system, so
// nobody else would ever see them.
TEST_F(FilterDriverTest, ListedKeysWaitForTheirClientWhetherItMonitorsOrNot) {
    Divert(1, {kA});
    EXPECT_FALSE(driver_.InjectKey(kA, true));
    EXPECT_TRUE(driver_.InjectKey(kB, true));  // not monitoring: the system's keys are not kept
    AskNextKey(1);
    driver_.OnCancel(1, 1);  // the press was answered: nothing to cancel
    AskNextKey(2);
    driver_.OnCancel(1, 2);
    EXPECT_FALSE(driver_.InjectKey(kA, false));
    EXPECT_TRUE(driver_.InjectKey(kB, false));
    using Told = std::vector<std::pair<uint32_t, bool>>;
    EXPECT_EQ(Drain(1), (Told{{kA, false}}));
}

// However far a client falls behind, what it is told afterwards never leaves it holding a key
// the keyboard let go of: whole strokes go, releases stay. The keys are the client's own
// (listed), or the system's that it watches.
class FilterDriverOverflowTest : public FilterDriverTest,
                                 public ::testing::WithParamInterface<bool> {};

TEST_P(FilterDriverOverflowTest, AFullQueueGivesUpWholeStrokesAndNeverARelease) {
    Request(1, filterproto::kStartMonitorFirst);
    if (GetParam()) {
        Divert(1, {kA, kB});
    }
    AskNextKey(1);
    driver_.InjectKey(kA, true);  // told at once; then the client stops reading
    driver_.InjectKey(kA, false);
    for (int i = 0; i < 3000; ++i) {
        driver_.InjectKey(kB, true);
        driver_.InjectKey(kB, i == 1000);  // one press of B is doubled by a repeat
        if (i == 1000) {
            driver_.InjectKey(kB, false);
        }
    }
    driver_.InjectKey(kVolumeUp, true);  // held on
    std::set<uint32_t> held = {kA};
    const auto told = Drain(1);
    EXPECT_TRUE(Replay(held, told));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), std::make_pair(kA, false));
    EXPECT_EQ(held, std::set<uint32_t>{kVolumeUp});
    EXPECT_LE(told.size(), FilterDriver::kMaxQueuedEvents);
    EXPECT_TRUE(answers_.disconnected.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, FilterDriverOverflowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Own" : "Watched"; });

// A queue full of presses of keys still down and releases has nothing to give up: the client
// goes, so that its program lets go of everything and starts afresh, and its keys reach the
// system again.
TEST_F(FilterDriverTest, AClientWhoseQueueCannotGiveUpAStrokeIsLetGo) {
    driver_.OnClientOpened(2);
    Divert(1, {kA});
    Divert(2, {kB});
    std::vector<uint32_t> keys;
    for (uint32_t usage = 0x10; keys.size() < FilterDriver::kMaxQueuedEvents; ++usage) {
        keys.push_back(0x70000 | usage);
    }
    Request(1, filterproto::kStartMonitorFirst);
    for (const uint32_t code : keys) {
        driver_.InjectKey(code, true);
    }
    EXPECT_TRUE(answers_.disconnected.empty());
    EXPECT_TRUE(driver_.InjectKey(kVolumeUp, true));
    EXPECT_EQ(answers_.disconnected, std::vector<ClientId>{1});
    EXPECT_EQ(driver_.clientCount(), 1u);
    EXPECT_TRUE(driver_.InjectKey(kA, true));
    EXPECT_FALSE(driver_.InjectKey(kB, true));
    driver_.OnClientClosed(1);  // the connection closes later: nothing more happens
    EXPECT_EQ(driver_.clientCount(), 1u);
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
