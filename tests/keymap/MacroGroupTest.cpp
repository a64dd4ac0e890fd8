/*
 * Tests step editing in MacroGroup: moving a step up or down, removing, fetching by index and
 * clearing. Each call must ignore an index outside the steps, INT_MIN and INT_MAX included, and
 * leave the order unchanged. Each step's delay equals its starting position, so Order reads the
 * resulting permutation directly.
 */
#include "keymap/MacroGroup.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Three steps whose delays 0, 1, 2 name their original positions.
MacroGroup ThreeSteps() {
    MacroGroup group{L"g", {}};
    for (uint32_t i = 0; i < 3; ++i) {
        // State alternates 0, 1, 0 through i % 2, and codes run 0x70004 to 0x70006.
        group.AppendStep(MacroStep{0x70004 + i, i % 2, i, L"k" + std::to_wstring(i)});
    }
    return group;
}

std::vector<uint32_t> Order(const MacroGroup& group) {
    std::vector<uint32_t> order;
    for (const MacroStep& step : group.steps) {
        order.push_back(step.delay);
    }
    return order;
}

struct MoveCase {
    bool up;
    int32_t index;
    bool moved;
    std::vector<uint32_t> order;
};

class MacroGroupMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MacroGroupMoveTest, MovesOnlyWithinTheSteps) {
    const MoveCase& c = GetParam();
    MacroGroup group = ThreeSteps();
    // MoveStepUp swaps a step with the one before it and MoveStepDown with the one after. Up at
    // index 1 and down at index 0 therefore both give {1, 0, 2}, while up at 0 and down at 2, the
    // last index, have no neighbor and return false.
    EXPECT_EQ(c.up ? group.MoveStepUp(c.index) : group.MoveStepDown(c.index), c.moved);
    EXPECT_EQ(Order(group), c.order);
}

const std::vector<uint32_t> kUnchanged{0, 1, 2};

INSTANTIATE_TEST_SUITE_P(
    Boundaries, MacroGroupMoveTest,
    ::testing::Values(
        MoveCase{true, INT_MIN, false, kUnchanged}, MoveCase{true, -1, false, kUnchanged},
        MoveCase{true, 0, false, kUnchanged}, MoveCase{true, 1, true, {1, 0, 2}},
        MoveCase{true, 2, true, {0, 2, 1}}, MoveCase{true, 3, false, kUnchanged},
        MoveCase{true, INT_MAX, false, kUnchanged}, MoveCase{false, INT_MIN, false, kUnchanged},
        MoveCase{false, -1, false, kUnchanged}, MoveCase{false, 0, true, {1, 0, 2}},
        MoveCase{false, 1, true, {0, 2, 1}}, MoveCase{false, 2, false, kUnchanged},
        MoveCase{false, 3, false, kUnchanged}, MoveCase{false, INT_MAX, false, kUnchanged}));

TEST(MacroGroupTest, RemovesOnlyStepsInRange) {
    MacroGroup group = ThreeSteps();
    group.RemoveStep(-1);
    group.RemoveStep(3);
    group.RemoveStep(INT_MIN);
    EXPECT_EQ(Order(group), kUnchanged);
    // Removing index 1 shifts the old step 2 into its place, which leaves delays {0, 2}.
    group.RemoveStep(1);
    EXPECT_EQ(Order(group), (std::vector<uint32_t>{0, 2}));
    group.RemoveStep(1);
    group.RemoveStep(0);
    EXPECT_EQ(group.StepCount(), 0);
    // Removing from an empty group does nothing.
    group.RemoveStep(0);
    EXPECT_EQ(group.StepCount(), 0);
}

TEST(MacroGroupTest, GetsStepsInRangeForEditing) {
    MacroGroup group = ThreeSteps();
    EXPECT_EQ(group.GetStep(-1), nullptr);
    EXPECT_EQ(group.GetStep(3), nullptr);
    ASSERT_NE(group.GetStep(2), nullptr);
    EXPECT_EQ(group.GetStep(2)->name, L"k2");
    // GetStep returns a pointer into the stored steps, so a write through it changes the group,
    // and the const overload then sees 500.
    group.GetStep(0)->delay = 500;
    const MacroGroup& view = group;
    EXPECT_EQ(view.GetStep(0)->delay, 500u);
    EXPECT_EQ(view.GetStep(-1), nullptr);
}

TEST(MacroGroupTest, ClearsAndMovesNothingInAnEmptyGroup) {
    MacroGroup group = ThreeSteps();
    group.ClearSteps();
    EXPECT_EQ(group.StepCount(), 0);
    EXPECT_FALSE(group.MoveStepUp(0));
    EXPECT_FALSE(group.MoveStepDown(0));
    EXPECT_EQ(group.GetStep(0), nullptr);
    // ClearSteps drops only the steps and keeps the group's name.
    EXPECT_EQ(group.name, L"g");
}

}  // namespace
