// The simulated filter driver, driven through the program's own filter channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "SimFixture.h"
#include "engine/DivertedKeyList.h"
#include "engine/FilterChannel.h"
#include "platform/FilterProtocol.h"

namespace sim::testing {
namespace {

// One observer call; the defaulted == lets whole vectors be compared, so the tests check the order
// of events as well as their values.
struct SeenKey {
    uint16_t page;
    uint16_t usage;
    bool pressed;
    bool operator==(const SeenKey&) const = default;
};

// Records every key the channel reports; OnKey and seen() share one mutex, so the test thread can
// read while keys are still being added.
class KeyRecorder {
public:
    int32_t OnKey(uint16_t page, uint16_t usage, bool pressed) {
        std::lock_guard lock(mutex_);
        seen_.push_back({page, usage, pressed});
        return 0;
    }
    // Returns a copy taken under the lock, so callers can read it without holding the mutex.
    std::vector<SeenKey> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Waits for at least `count` events, so extra events don't fail the wait; the later equality
    // checks catch only the extras that have already arrived.
    bool WaitForCount(std::size_t count) {
        return WaitFor([&] { return seen().size() >= count; });
    }

private:
    std::mutex mutex_;
    std::vector<SeenKey> seen_;
};

// Each code becomes a KeyRecord with only `code` set; the records are handed over through a shared
// pointer to a const vector, and BuildDivertedKeyList turns them into the bytes SendList sends.
DivertedKeyList ListOf(std::initializer_list<uint32_t> codes) {
    std::vector<KeyRecord> records;
    for (const uint32_t code : codes) {
        KeyRecord record;
        record.code = code;
        records.push_back(record);
    }
    return BuildDivertedKeyList(
        KeyRecordList(std::make_shared<const std::vector<KeyRecord>>(std::move(records))));
}

class SimFilterTest : public ::testing::Test {
protected:
    // The observer is added before the monitor starts, so no early key goes unrecorded; the device
    // must be open before StartMonitor.
    void SetUp() override {
        ASSERT_TRUE(sim_.started());
        channel_.AddObserver(&recorder_, &KeyRecorder::OnKey);
        channel_.Device().Open();
        ASSERT_TRUE(channel_.Device().IsOpen());
        ASSERT_TRUE(channel_.StartMonitor());
    }
    // The request's result is not checked; the tests look at the simulator's "diverted" listing to
    // see whether the list arrived.
    void SendList(const DivertedKeyList& list) {
        channel_.Device().Request(filterproto::kSetDivertedKeys, list.data(), list.size(), nullptr,
                                  0);
    }
    // A key only counts as reported once the driver has a request to complete with it: wait
    // for more than `before` next-key requests.
    bool Monitoring(std::size_t before = 0) {
        return WaitFor([&] { return NextKeyRequests() > before; });
    }
    // Counts, over the whole filter log, the lines that carry this request code, so the count only
    // grows; Monitoring compares it with an earlier value.
    std::size_t NextKeyRequests() {
        const auto lines = sim_.Lines("read filter");
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("\"code\":\"0x226044\"") != std::string::npos;
        });
    }

    // Members are destroyed in reverse order, so channel_ goes first, while recorder_, which it
    // still points to, and the simulator both remain.
    RunningSimulator sim_;
    KeyRecorder recorder_;
    FilterChannel channel_;
};

// "tap A" gives a press and a release, while "press Left Ctrl" gives only a press, so three events
// are expected, in arrival order.
TEST_F(SimFilterTest, KeyEventsReachTheMonitor) {
    ASSERT_TRUE(Monitoring());
    ASSERT_TRUE(Succeeded(sim_.Control("tap A")));
    ASSERT_TRUE(Succeeded(sim_.Control("press Left Ctrl")));
    ASSERT_TRUE(recorder_.WaitForCount(3));
    const std::vector<SeenKey> expected = {
        {0x07, 0x04, true}, {0x07, 0x04, false}, {0x07, 0xE0, true}};
    EXPECT_EQ(recorder_.seen(), expected);
}

TEST_F(SimFilterTest, DivertedKeysAreWithheldAndOthersPassThrough) {
    ASSERT_TRUE(Monitoring());
    // The diverted listing names these two codes A and Volume Up; A's line also carries flags 0x2.
    SendList(ListOf({0x70004, 0xC00E9}));
    const auto diverted = sim_.Lines("diverted");
    ASSERT_EQ(diverted.size(), 2u);
    EXPECT_TRUE(AnyLineHas(diverted, {"\"key\":\"A\"", "\"flags\":\"0x2\""}));
    EXPECT_TRUE(AnyLineHas(diverted, {"\"key\":\"Volume Up\""}));

    ASSERT_TRUE(Succeeded(sim_.Control("tap A")));
    ASSERT_TRUE(Succeeded(sim_.Control("tap B")));
    // Diverting withholds A from the system but not from the monitor, so both taps give two events
    // each.
    ASSERT_TRUE(recorder_.WaitForCount(4));  // the monitor hears both keys
    const auto system = sim_.Lines("read system");
    EXPECT_TRUE(AnyLineHas(system, {"\"key\":\"B\"", "\"down\":true"}));
    EXPECT_TRUE(AnyLineHas(system, {"\"key\":\"B\"", "\"down\":false"}));
    EXPECT_FALSE(AnyLineHas(system, {"\"key\":\"A\""}));
    EXPECT_TRUE(AnyLineHas(sim_.Lines("read filter"), {"\"withheld\"", "\"key\":\"A\""}));
}

// A taps while the monitor is stopped, so only B's press and release may appear; A is not
// delivered later either.
TEST_F(SimFilterTest, KeysWhileMonitoringIsStoppedAreNeitherReportedNorReplayed) {
    ASSERT_TRUE(Monitoring());
    channel_.StopMonitor();
    ASSERT_TRUE(Succeeded(sim_.Control("tap A")));
    ASSERT_TRUE(channel_.StartMonitor());
    ASSERT_TRUE(Succeeded(sim_.Control("tap B")));
    ASSERT_TRUE(recorder_.WaitForCount(2));
    const std::vector<SeenKey> expected = {{0x07, 0x05, true}, {0x07, 0x05, false}};
    EXPECT_EQ(recorder_.seen(), expected);
}

TEST_F(SimFilterTest, EventsGoOnAfterTheDeviceIsReopened) {
    ASSERT_TRUE(Monitoring());
    // Opening the device again while it is monitoring must not end the stream; the first event
    // recorded is C's press.
    channel_.Device().Open();
    ASSERT_TRUE(Succeeded(sim_.Control("tap C")));
    ASSERT_TRUE(recorder_.WaitForCount(2));
    EXPECT_EQ(recorder_.seen()[0], (SeenKey{0x07, 0x06, true}));
}

// Another connection staying open keeps nothing of the list alive: the keys reach the system
// again as soon as the connection that listed them is gone.
TEST_F(SimFilterTest, AClientsListGoesWithItsConnection) {
    // There is no Monitoring() wait here; the test only needs the list to be set and then dropped
    // with its connection.
    SendList(ListOf({0x70004}));
    FilterDevice second;
    second.Open();
    channel_.StopMonitor();
    channel_.Device().Close();
    EXPECT_TRUE(WaitFor([&] { return sim_.Lines("diverted").empty(); }));
    ASSERT_TRUE(Succeeded(sim_.Control("tap A")));
    EXPECT_TRUE(AnyLineHas(sim_.Lines("read system"), {"\"key\":\"A\""}));
    EXPECT_TRUE(AnyLineHas(sim_.Lines("read filter"), {"client gone, its list ended"}));
}

}  // namespace
}  // namespace sim::testing
