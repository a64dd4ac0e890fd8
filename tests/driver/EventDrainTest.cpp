#include "driver/vhidflt/EventDrain.h"

#include <gtest/gtest.h>
#include <libevdev/libevdev.h>

#include <cerrno>
#include <deque>
#include <tuple>

namespace vhidflt {
namespace {

using Event = std::tuple<uint16_t, uint16_t, int32_t>;

// libevdev as a script: each step the read flag it expects, the status it gives and its event.
struct Step {
    unsigned int flags;
    int status;
    Event event;
};

class ScriptedNode {
public:
    explicit ScriptedNode(std::deque<Step> steps) : steps_(std::move(steps)) {}

    int Next(unsigned int flags, input_event& event) {
        if (steps_.empty()) {
            return -EAGAIN;
        }
        const Step step = steps_.front();
        steps_.pop_front();
        EXPECT_EQ(flags, step.flags) << "read in the wrong mode";
        std::tie(event.type, event.code, event.value) = step.event;
        return step.status;
    }
    bool Done() const { return steps_.empty(); }

private:
    std::deque<Step> steps_;
};

constexpr unsigned kNormal = LIBEVDEV_READ_FLAG_NORMAL;
constexpr unsigned kSync = LIBEVDEV_READ_FLAG_SYNC;
constexpr int kSuccess = LIBEVDEV_READ_STATUS_SUCCESS;
constexpr int kSyncing = LIBEVDEV_READ_STATUS_SYNC;
const Event kReport{EV_SYN, SYN_REPORT, 0};
const Event kDropped{EV_SYN, SYN_DROPPED, 0};

using Frame = std::vector<Event>;

struct DrainCase {
    const char* name;
    std::deque<Step> script;
    FrameRead last;             // what the last read says
    std::vector<Frame> frames;  // what each read gives
};

void PrintTo(const DrainCase& drainCase, std::ostream* out) {
    *out << drainCase.name;
}

class ReadFrameTest : public testing::TestWithParam<DrainCase> {};

// Read as the filter reads: frame by frame until the node is empty or gone.
TEST_P(ReadFrameTest, GivesTheEventsAndTheChangesADropMissedFrameByFrame) {
    ScriptedNode node(GetParam().script);
    std::vector<Frame> frames;
    FrameRead read;
    do {
        std::vector<input_event> events;
        read = ReadFrame(
            [&node](unsigned int flags, input_event& event) { return node.Next(flags, event); },
            events);
        Frame frame;
        for (const input_event& event : events) {
            frame.emplace_back(event.type, event.code, event.value);
        }
        frames.push_back(frame);
    } while (read == FrameRead::Frame);
    EXPECT_EQ(read, GetParam().last);
    EXPECT_EQ(frames, GetParam().frames);
    EXPECT_TRUE(node.Done()) << "stopped reading early";
}

// A frame is handed over before the read that would find the node empty: the clients have
// their keys without waiting for that system call.
TEST(ReadFrameTest, StopsAtTheEndOfAFrame) {
    bool readPastTheFrame = false;
    std::deque<Step> script{{kNormal, kSuccess, {EV_KEY, KEY_B, 1}}, {kNormal, kSuccess, kReport}};
    std::vector<input_event> events;
    const FrameRead read = ReadFrame(
        [&](unsigned int, input_event& event) {
            if (script.empty()) {
                readPastTheFrame = true;
                return -EAGAIN;
            }
            std::tie(event.type, event.code, event.value) = script.front().event;
            script.pop_front();
            return kSuccess;
        },
        events);
    EXPECT_EQ(read, FrameRead::Frame);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(readPastTheFrame);
}

const Event kAUp{EV_KEY, KEY_A, 0};
const Event kBDown{EV_KEY, KEY_B, 1};

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadFrameTest,
    testing::Values(
        DrainCase{"AllThereIs",
                  {{kNormal, kSuccess, kBDown}, {kNormal, kSuccess, kReport}},
                  FrameRead::Empty,
                  {{kBDown, kReport}, {}}},
        DrainCase{"TwoFramesOneAtATime",
                  {{kNormal, kSuccess, kBDown},
                   {kNormal, kSuccess, kReport},
                   {kNormal, kSuccess, kAUp},
                   {kNormal, kSuccess, kReport}},
                  FrameRead::Empty,
                  {{kBDown, kReport}, {kAUp, kReport}, {}}},
        // After the list, reading goes on in the usual way: libevdev may hold more.
        DrainCase{"ADropThenTheChangesThenTheEventsAfter",
                  {{kNormal, kSuccess, kBDown},
                   {kNormal, kSyncing, kDropped},
                   {kSync, kSyncing, kAUp},
                   {kSync, kSyncing, kReport},
                   {kSync, -EAGAIN, {}},
                   {kNormal, kSuccess, kBDown},
                   {kNormal, kSuccess, kReport}},
                  FrameRead::Empty,
                  {{kBDown, kDropped, kAUp, kReport}, {kBDown, kReport}, {}}},
        // The filter takes the list to its SYN_REPORT, so there always is one.
        DrainCase{"AListWithoutItsEndGetsOne",
                  {{kNormal, kSyncing, kDropped}, {kSync, -EAGAIN, {}}},
                  FrameRead::Empty,
                  {{kDropped, kReport}, {}}},
        DrainCase{"TheNodeGoneInTheUsualWay",
                  {{kNormal, kSuccess, kBDown}, {kNormal, -ENODEV, {}}},
                  FrameRead::Gone,
                  {{kBDown}}},
        DrainCase{"TheNodeGoneWhileTheListIsRead",
                  {{kNormal, kSyncing, kDropped}, {kSync, kSyncing, kAUp}, {kSync, -ENODEV, {}}},
                  FrameRead::Gone,
                  {{kDropped, kAUp, kReport}}},
        DrainCase{"AnInterruptedReadIsNoLoss",
                  {{kNormal, kSuccess, kBDown}, {kNormal, -EINTR, {}}},
                  FrameRead::Empty,
                  {{kBDown}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vhidflt
