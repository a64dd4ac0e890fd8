/*
 * Tests PassThroughFilter, which takes the evdev events of one keyboard node, reports key presses
 * and releases as HID usages to a client of a FilterDriver, and re-emits the node's events to an
 * IEventSink frame by frame, leaving out keys the driver has diverted. RecordingSink moves emitted
 * events into events only on Flush, so events holds what reached the system. Answers keeps each
 * completed four-byte answer decoded as a FilterKeyRecord, and NoTrace ignores tracing. The
 * fixture opens client 1 and leaves sixteen next-key-event requests pending before any test feeds
 * events. The last test checks the KeyUsageCode table on its own.
 */
#include "driver/vhidflt/PassThroughFilter.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <linux/input-event-codes.h>

#include "driver/vhidflt/KeyUsage.h"
#include "platform/FilterProtocol.h"

namespace vhidflt {
namespace {

struct Event {
    uint16_t type;
    uint16_t code;
    int32_t value;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& event) {
    return out << '{' << event.type << ',' << event.code << ',' << event.value << '}';
}

// Emit only collects; Flush appends the collected events to events and empties unflushed, so an
// event shows in events only once its frame is flushed.
class RecordingSink : public IEventSink {
public:
    void Emit(uint16_t type, uint16_t code, int32_t value) override {
        unflushed.push_back({type, code, value});
    }
    void Flush() override {
        events.insert(events.end(), unflushed.begin(), unflushed.end());
        unflushed.clear();
    }
    // Returns what reached the system and empties it, so the next check sees only newer events;
    // events still waiting for a flush are left in place.
    std::vector<Event> Take() { return std::exchange(events, {}); }
    std::vector<Event> events;  // what reached the system
    std::vector<Event> unflushed;
};

// Only completed answers of exactly four bytes count as key reports; every other answer is left
// out of reported.
class Answers : public drivercore::IFilterAnswers {
public:
    void Answer(drivercore::ClientId, uint32_t, filterproto::Status status,
                const std::vector<uint8_t>& output) override {
        if (status == filterproto::kCompleted && output.size() == 4) {
            reported.push_back(FilterKeyRecord::Decode(output.data()));
        }
    }
    void Disconnect(drivercore::ClientId) override {}
    std::vector<FilterKeyRecord> reported;
};

class NoTrace : public drivercore::IFilterTrace {
public:
    void OnRequest(drivercore::ClientId, uint32_t, std::size_t, bool) override {}
    void OnKey(uint32_t, bool, bool, int) override {}
    void OnStrayRelease(uint32_t, int) override {}
    void OnListEnded(drivercore::ClientId) override {}
    void OnClientDropped(drivercore::ClientId) override {}
};

// Page in bits 16 to 23, usage in the low 16 bits; the KeyUsage test below shows KEY_A and KEY_B
// giving these codes.
constexpr uint32_t kA = 0x70004;
constexpr uint32_t kB = 0x70005;

class PassThroughFilterTest : public testing::Test {
protected:
    void SetUp() override {
        driver_.OnClientOpened(1);
        // Each request asks for the next key event with room for a four-byte answer; no test here
        // reports more than five keys, fewer than the sixteen pending.
        for (uint32_t id = 1; id <= 16; ++id) {
            driver_.OnRequest(1, id, filterproto::kNextKeyEvent, {}, 4);
        }
    }
    // Builds a list of kDivertedListBytes zeros with one record at its start: kB (0x70005) gives
    // usage 0x0005 and page 0x07. Request id 100 stays clear of the ids 1 to 16 held by the
    // pending key requests.
    void Divert(uint32_t code) {
        std::vector<uint8_t> list(filterproto::kDivertedListBytes, 0);
        FilterKeyRecord{static_cast<uint16_t>(code), static_cast<uint8_t>(code >> 16),
                        FilterKeyRecord::kDivertedFlags}
            .Encode(list.data());
        driver_.OnRequest(1, 100, filterproto::kSetDivertedKeys, list, 0);
    }
    // One frame as the kernel sends a key: an optional MSC_SCAN with the scan code, the key event,
    // then SYN_REPORT closing the frame.
    void Key(uint16_t key, int32_t value, std::optional<int32_t> scan) {
        if (scan) {
            filter_.OnEvent(EV_MSC, MSC_SCAN, *scan);
        }
        filter_.OnEvent(EV_KEY, key, value);
        filter_.OnEvent(EV_SYN, SYN_REPORT, 0);
    }

    Answers answers_;
    NoTrace trace_;
    drivercore::FilterDriver driver_{answers_, trace_};
    RecordingSink sink_;
    PassThroughFilter filter_{driver_, sink_};
};

TEST_F(PassThroughFilterTest, AKeyIsReportedWithItsUsageAndPassedWithItsScanCode) {
    Key(KEY_A, 1, kA);
    EXPECT_EQ(sink_.Take(),
              (std::vector<Event>{
                  {EV_MSC, MSC_SCAN, int32_t(kA)}, {EV_KEY, KEY_A, 1}, {EV_SYN, SYN_REPORT, 0}}));
    Key(KEY_A, 2, kA);  // repeat: the pass-through device repeats by itself
    EXPECT_TRUE(sink_.Take().empty());
    Key(KEY_A, 0, std::nullopt);  // no scan code: the table gives the usage
    EXPECT_EQ(sink_.Take().at(1), (Event{EV_KEY, KEY_A, 0}));
    // Two reports only, the press and the final release; the repeat with value 2 was neither
    // passed nor reported.
    ASSERT_EQ(answers_.reported.size(), 2u);
    EXPECT_EQ(answers_.reported[0].usage, 0x04);
    EXPECT_EQ(answers_.reported[0].usagePage, 0x07);
    EXPECT_TRUE(answers_.reported[0].pressed());
    EXPECT_FALSE(answers_.reported[1].pressed());
}

TEST_F(PassThroughFilterTest, AFrameReachesTheSystemOnlyWhenItEnds) {
    filter_.OnEvent(EV_MSC, MSC_SCAN, kA);
    filter_.OnEvent(EV_KEY, KEY_A, 1);
    EXPECT_TRUE(sink_.events.empty());
    filter_.OnEvent(EV_SYN, SYN_REPORT, 0);
    EXPECT_EQ(sink_.Take().size(), 3u);
}

// B is diverted, so none of its events reach the system, not even its scan code or its SYN_REPORT,
// yet its press and release are still reported to the client (two reports) while the pointer frame
// passes whole.
TEST_F(PassThroughFilterTest, ADivertedKeyIsWithheldWholeAndOthersPass) {
    Divert(kB);
    Key(KEY_B, 1, kB);
    Key(KEY_B, 2, kB);
    filter_.OnEvent(EV_REL, REL_X, 3);  // a pointer event of the same node passes
    filter_.OnEvent(EV_SYN, SYN_REPORT, 0);
    Key(KEY_B, 0, kB);
    EXPECT_EQ(sink_.Take(), (std::vector<Event>{{EV_REL, REL_X, 3}, {EV_SYN, SYN_REPORT, 0}}));
    EXPECT_EQ(answers_.reported.size(), 2u);
}

TEST_F(PassThroughFilterTest, ReleaseAllLetsGoOfEveryKeyStillDown) {
    Divert(kB);
    Key(KEY_A, 1, kA);
    Key(KEY_B, 1, kB);
    sink_.Take();
    // B never reached the system, so only A gets a release frame, with its scan code from the
    // table; the client gets two release reports after the two presses, and B stops being withheld
    // in the driver.
    filter_.ReleaseAll();
    EXPECT_EQ(sink_.Take(),
              (std::vector<Event>{
                  {EV_MSC, MSC_SCAN, int32_t(kA)}, {EV_KEY, KEY_A, 0}, {EV_SYN, SYN_REPORT, 0}}));
    ASSERT_EQ(answers_.reported.size(), 4u);
    EXPECT_FALSE(answers_.reported[3].pressed());  // the program hears B come up too
    EXPECT_FALSE(driver_.IsWithheld(kB));
}

// The kernel's buffer for the node overflowed: the releases of A and B were lost, and D went
// down. libevdev's list of what changed follows SYN_DROPPED: what came up comes up, in the
// system and in the client, and at its end the frame goes out.
TEST_F(PassThroughFilterTest, AfterDroppedEventsWhatIsNoLongerHeldComesUp) {
    // Reports before the drop are the presses of A, B and C; the list after SYN_DROPPED adds the
    // releases of A and B, making five.
    Divert(kB);
    Key(KEY_A, 1, kA);
    Key(KEY_B, 1, kB);
    Key(KEY_C, 1, std::nullopt);
    sink_.Take();
    filter_.OnEvent(EV_SYN, SYN_DROPPED, 0);
    filter_.OnEvent(EV_KEY, KEY_A, 0);
    filter_.OnEvent(EV_KEY, KEY_B, 0);
    filter_.OnEvent(EV_KEY, KEY_D, 1);  // went down meanwhile: stays unseen
    filter_.OnEvent(EV_LED, LED_CAPSL, 1);
    // The events after SYN_DROPPED make one list that ends at SYN_REPORT; nothing is flushed
    // before that SYN_REPORT arrives.
    EXPECT_TRUE(sink_.events.empty());
    filter_.OnEvent(EV_SYN, SYN_REPORT, 0);
    EXPECT_EQ(sink_.Take(),
              (std::vector<Event>{
                  {EV_MSC, MSC_SCAN, int32_t(kA)}, {EV_KEY, KEY_A, 0}, {EV_SYN, SYN_REPORT, 0}}));
    ASSERT_EQ(answers_.reported.size(), 5u);
    EXPECT_EQ(answers_.reported[4].usage, 0x05);  // the client hears B come up
    EXPECT_FALSE(answers_.reported[4].pressed());
    EXPECT_FALSE(driver_.IsWithheld(kB));

    Key(KEY_C, 0, std::nullopt);  // still held: its own release passes later
    EXPECT_EQ(sink_.Take().at(1), (Event{EV_KEY, KEY_C, 0}));
    Key(KEY_D, 0, std::nullopt);  // its press was never seen: nothing to let go of
    EXPECT_TRUE(sink_.Take().empty());
}

// KeyUsageCode gives page << 16 | usage: KEY_VOLUMEUP maps to page 0x0C, usage 0xE9. A key with no
// entry, such as KEY_RESERVED or the mouse button BTN_LEFT, gives 0.
TEST(KeyUsageTest, EvdevKeysMapToTheirHidCodes) {
    const std::pair<uint16_t, uint32_t> cases[] = {
        {KEY_A, 0x70004},        {KEY_Z, 0x7001D},         {KEY_1, 0x7001E},
        {KEY_ENTER, 0x70028},    {KEY_F12, 0x70045},       {KEY_KP0, 0x70062},
        {KEY_LEFTCTRL, 0x700E0}, {KEY_RIGHTMETA, 0x700E7}, {KEY_VOLUMEUP, 0xC00E9},
        {KEY_POWER, 0x10081},    {KEY_BACKSLASH, 0x70031}, {KEY_RESERVED, 0},
        {BTN_LEFT, 0},
    };
    for (const auto& [key, code] : cases) {
        EXPECT_EQ(KeyUsageCode(key), code) << "key " << key;
    }
}

}  // namespace
}  // namespace vhidflt
