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

struct DrainCase {
    const char* name;
    std::deque<Step> script;
    bool alive;
    std::vector<Event> drained;
};

void PrintTo(const DrainCase& drainCase, std::ostream* out) {
    *out << drainCase.name;
}

class DrainEventsTest : public testing::TestWithParam<DrainCase> {};

TEST_P(DrainEventsTest, GivesTheEventsAndTheChangesADropMissed) {
    ScriptedNode node(GetParam().script);
    std::vector<input_event> events;
    const bool alive = DrainEvents(
        [&node](unsigned int flags, input_event& event) { return node.Next(flags, event); },
        events);
    EXPECT_EQ(alive, GetParam().alive);
    std::vector<Event> drained;
    for (const input_event& event : events) {
        drained.emplace_back(event.type, event.code, event.value);
    }
    EXPECT_EQ(drained, GetParam().drained);
    EXPECT_TRUE(node.Done()) << "stopped reading early";
}

const Event kAUp{EV_KEY, KEY_A, 0};
const Event kBDown{EV_KEY, KEY_B, 1};

INSTANTIATE_TEST_SUITE_P(
    Reads, DrainEventsTest,
    testing::Values(
        DrainCase{"AllThereIs",
                  {{kNormal, kSuccess, kBDown}, {kNormal, kSuccess, kReport}},
                  true,
                  {kBDown, kReport}},
        // After the list, reading goes on in the usual way: libevdev may hold more.
        DrainCase{"ADropThenTheChangesThenTheEventsAfter",
                  {{kNormal, kSuccess, kBDown},
                   {kNormal, kSyncing, kDropped},
                   {kSync, kSyncing, kAUp},
                   {kSync, kSyncing, kReport},
                   {kSync, -EAGAIN, {}},
                   {kNormal, kSuccess, kBDown},
                   {kNormal, kSuccess, kReport}},
                  true,
                  {kBDown, kDropped, kAUp, kReport, kBDown, kReport}},
        // The filter takes the list to its SYN_REPORT, so there always is one.
        DrainCase{"AListWithoutItsEndGetsOne",
                  {{kNormal, kSyncing, kDropped}, {kSync, -EAGAIN, {}}},
                  true,
                  {kDropped, kReport}},
        DrainCase{"TheNodeGoneInTheUsualWay",
                  {{kNormal, kSuccess, kBDown}, {kNormal, -ENODEV, {}}},
                  false,
                  {kBDown}},
        DrainCase{"TheNodeGoneWhileTheListIsRead",
                  {{kNormal, kSyncing, kDropped}, {kSync, kSyncing, kAUp}, {kSync, -ENODEV, {}}},
                  false,
                  {kDropped, kAUp, kReport}},
        DrainCase{"AnInterruptedReadIsNoLoss",
                  {{kNormal, kSuccess, kBDown}, {kNormal, -EINTR, {}}},
                  true,
                  {kBDown}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vhidflt
