#include <gtest/gtest.h>

#include "platform/ToplevelList.h"

namespace {

using platform::ToplevelList;
using Ids = std::vector<std::string>;

// What a compositor sends for a window that opens: its id, its state, then done.
void Open(ToplevelList& list, ToplevelList::Id id, const std::string& appId, bool activated) {
    list.Opened(id);
    list.AppIdChanged(id, appId);
    list.ActivatedChanged(id, activated);
    list.Done(id);
}

void Activate(ToplevelList& list, ToplevelList::Id id, bool activated) {
    list.ActivatedChanged(id, activated);
    list.Done(id);
}

TEST(ToplevelListTest, TheActivatedWindowIsActiveAndNoneWhenItLosesTheFocus) {
    ToplevelList list;
    EXPECT_EQ(list.Active(), std::nullopt);
    EXPECT_EQ(list.ActiveAppId(), "");
    Open(list, 1, "foot", true);
    Open(list, 2, "firefox", false);
    EXPECT_EQ(list.Active(), 1u);
    EXPECT_EQ(list.ActiveAppId(), "foot");
    // Focus moves: the old window says it is no longer activated, the new one that it is, in
    // either order.
    Activate(list, 2, true);
    Activate(list, 1, false);
    EXPECT_EQ(list.ActiveAppId(), "firefox");
    Activate(list, 1, true);
    EXPECT_EQ(list.ActiveAppId(), "foot");
    Activate(list, 2, false);
    EXPECT_EQ(list.ActiveAppId(), "foot");
    Activate(list, 1, false);
    EXPECT_EQ(list.Active(), std::nullopt);
}

TEST(ToplevelListTest, ChangesTakeEffectOnlyWhenTheirBatchIsDone) {
    ToplevelList list;
    Open(list, 1, "foot", true);
    list.AppIdChanged(1, "footclient");
    Open(list, 2, "firefox", false);
    list.ActivatedChanged(2, true);
    EXPECT_EQ(list.ActiveAppId(), "foot");
    list.Done(2);
    EXPECT_EQ(list.ActiveAppId(), "firefox");
    list.Done(1);
    EXPECT_EQ(list.AppIds(), (Ids{"footclient", "firefox"}));
    // A window whose first batch is not done yet has no id and is not active.
    list.Opened(3);
    list.ActivatedChanged(3, true);
    EXPECT_EQ(list.ActiveAppId(), "firefox");
}

TEST(ToplevelListTest, WithSeveralActivatedTheOneActivatedLastIsActive) {
    ToplevelList list;
    Open(list, 1, "a", true);
    Open(list, 2, "b", true);
    EXPECT_EQ(list.ActiveAppId(), "b");
    // Saying again that it is activated does not move a window ahead.
    Activate(list, 1, true);
    EXPECT_EQ(list.ActiveAppId(), "b");
    Activate(list, 2, false);
    EXPECT_EQ(list.ActiveAppId(), "a");
}

TEST(ToplevelListTest, AClosedWindowIsForgottenAndEventsForUnknownWindowsAreIgnored) {
    ToplevelList list;
    Open(list, 1, "foot", false);
    Open(list, 2, "firefox", true);
    list.Closed(2);
    EXPECT_EQ(list.Active(), std::nullopt);
    EXPECT_EQ(list.AppIds(), Ids{"foot"});
    list.AppIdChanged(2, "late");
    list.ActivatedChanged(2, true);
    list.Done(2);
    list.Closed(7);
    EXPECT_EQ(list.Active(), std::nullopt);
    EXPECT_EQ(list.AppIds(), Ids{"foot"});
}

TEST(ToplevelListTest, TheOpenApplicationsAreListedOnceInTheOrderTheyOpened) {
    ToplevelList list;
    Open(list, 9, "foot", false);
    Open(list, 3, "firefox", false);
    Open(list, 5, "foot", true);
    Open(list, 4, "", false);
    EXPECT_EQ(list.AppIds(), (Ids{"foot", "firefox"}));
}

}  // namespace
