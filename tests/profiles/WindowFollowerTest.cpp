/*
 * Tests how windows are matched to profiles through per-profile class lists, and how
 * WindowFollower switches profiles as the active window changes. Free tests cover NamesWindow's
 * matching, turning typed text into a list, and the file that stores the list. The fixture gives
 * Game, Term and Plain their own lists and writes none for Work. It then drives a FakeActiveWindow
 * and calls OnWindowChange, recording each profile the follower asks for. Setting refusal_ makes
 * those requests fail.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fakes/FakeActiveWindow.h"
#include "fakes/TempFolder.h"
#include "profiles/WindowClasses.h"
#include "profiles/WindowFollower.h"
#include "tests/profiles/ProfileTestFiles.h"

namespace {

using platform::WindowClass;
using Classes = std::vector<std::string>;

// Matching ignores case and compares whole strings. Either the instance or the class equal to an
// entry names the window. A part such as "fire" does not, and an empty window or an empty list
// names nothing.
TEST(WindowClassesTest, AWindowIsNamedByItsInstanceOrClassInAnyCase) {
    const Classes classes = {"Firefox", "xterm"};
    const struct {
        WindowClass window;
        bool named;
    } cases[] = {
        {{"Navigator", "Firefox"}, true},
        {{"navigator", "firefox"}, true},
        {{"xterm", "XTerm"}, true},
        {{"XTERM", ""}, true},
        {{"xterm2", "XTerm2"}, false},
        {{"fire", "fox"}, false},
        {{"", ""}, false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(NamesWindow(classes, each.window), each.named)
            << each.window.instance << "/" << each.window.name;
    }
    EXPECT_FALSE(NamesWindow({}, {"xterm", "XTerm"}));
}

// One list serves every desktop: a Wayland app_id or a desktop file's name (with or without
// ".desktop", as KDE and GNOME differ) names the window as WM_CLASS does on X11.
TEST(WindowClassesTest, AWindowIsNamedByItsApplicationIdWithOrWithoutDesktop) {
    // A trailing ".desktop" is ignored on either side: "firefox-esr" matches
    // "firefox-esr.desktop", and "org.kde.konsole.desktop" matches "org.kde.Konsole". ".desktop"
    // alone, or the last dotted part such as "konsole", names nothing.
    const Classes classes = {"foot", "org.kde.Konsole", "firefox-esr.desktop"};
    const struct {
        std::string appId;
        bool named;
    } cases[] = {
        {"foot", true},
        {"Foot", true},
        {"org.kde.konsole", true},
        {"org.kde.konsole.desktop", true},
        {"firefox-esr", true},
        {"FIREFOX-ESR.DESKTOP", true},
        {"footclient", false},
        {"konsole", false},
        {".desktop", false},
        {"", false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(NamesWindow(classes, platform::ApplicationWindow(each.appId)), each.named)
            << each.appId;
    }
    // An X11 window seen through XWayland on a wlroots desktop is named by its app_id, which
    // is its class there; the same list entry names it on X11.
    EXPECT_TRUE(NamesWindow({"XTerm"}, platform::ApplicationWindow("xterm")));
    EXPECT_TRUE(NamesWindow({"XTerm"}, {"xterm", "XTerm"}));
}

// Each line is trimmed of spaces, tabs and carriage returns, and inner spaces stay. Empty lines
// and repeats are dropped. A line holding a control character is dropped whole, and a
// 256-character line is dropped while a 255-character one is kept.
TEST(WindowClassesTest, TypedTextBecomesOneClassALine) {
    const struct {
        std::string text;
        Classes classes;
    } cases[] = {
        {"", {}},
        {"xterm", {"xterm"}},
        {"  xterm \r\n\n\tFirefox\t\n", {"xterm", "Firefox"}},
        {"a\nb\na\n", {"a", "b"}},
        {"bell\x07\nok", {"ok"}},
        {std::string(256, 'x') + "\n" + std::string(255, 'y'), {std::string(255, 'y')}},
        {"Steam Game", {"Steam Game"}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(WindowClassesFromText(each.text), each.classes) << each.text;
    }
}

// Writing an empty list removes the file, and a missing file reads as no classes. A cut-off
// document, a wrong root element, or entries without a usable class each read as an empty list.
TEST(WindowClassesTest, TheFileKeepsTheClassesAndADamagedOneNamesNone) {
    fakes::TempFolder folder;
    const Classes classes = {"xterm", "Quote\"&<>", "游戏"};
    ASSERT_TRUE(WriteWindowClasses(folder.path(), classes));
    EXPECT_EQ(ReadWindowClasses(folder.path()), classes);
    ASSERT_TRUE(WriteWindowClasses(folder.path(), {}));
    EXPECT_FALSE(fakes::Exists(folder.path() / kWindowClassesFile));
    EXPECT_EQ(ReadWindowClasses(folder.path()), Classes{});
    for (const char* damaged :
         {"<windows><window class=\"a\"", "<other><window class=\"a\"/></other>",
          "<windows><window class=\"\"/><window/></windows>"}) {
        fakes::WriteText(folder.path() / kWindowClassesFile, damaged);
        EXPECT_EQ(ReadWindowClasses(folder.path()), Classes{}) << damaged;
    }
}

class WindowFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        profiletest::Write(folder_.path(), profiletest::Tagged("work"));
        ASSERT_EQ(store_.Open(), ProfileError::kNone);
        ASSERT_EQ(store_.Rename(L"Profile 1", L"Work"), ProfileError::kNone);
        // Each profile's list is written into its own folder. ReloadClasses has to run after these
        // writes for the follower to see them.
        for (const auto& [name, classes] : {std::pair<std::wstring, Classes>{L"Game", {"game"}},
                                            {L"Term", {"XTerm", "urxvt"}},
                                            {L"Plain", {}}}) {
            ASSERT_EQ(store_.Add(name), ProfileError::kNone);
            ASSERT_TRUE(WriteWindowClasses(store_.FolderOf(name), classes));
        }
        follower_.ReloadClasses();
    }

    // Activates a window and answers the profile active after it.
    std::wstring After(const WindowClass& window) {
        // The window changes first, and then the follower is told; the follower reads the window
        // only when OnWindowChange is called.
        window_.Activate(window);
        follower_.OnWindowChange();
        return store_.Active();
    }

    fakes::TempFolder folder_;
    ProfileStore store_{folder_.path().wstring()};
    fakes::FakeActiveWindow window_;
    ProfileError refusal_ = ProfileError::kNone;
    std::vector<std::wstring> switches_;
    // The callback records each request before acting, so switches_ also lists refused ones. It
    // switches with kByWindow, so Chosen stays where the user put it.
    WindowFollower follower_{store_, window_, [this](const std::wstring& profile) {
                                 switches_.push_back(profile);
                                 return refusal_ != ProfileError::kNone
                                            ? refusal_
                                            : store_.Switch(profile,
                                                            ProfileStore::Reason::kByWindow);
                             }};
};

// A window that no list names brings back the chosen profile, Work. Each switch moved Work's top
// files out and back, and they return unchanged.
TEST_F(WindowFollowerTest, ANamedWindowActivatesItsProfileAndTheChosenOneComesBack) {
    EXPECT_EQ(After({"xterm", "XTerm"}), L"Term");
    EXPECT_EQ(After({"game", "Game"}), L"Game");
    EXPECT_EQ(After({"urxvt", "URxvt"}), L"Term");
    EXPECT_EQ(After({"xterm", "XTerm"}), L"Term");
    EXPECT_EQ(After({"gedit", "Gedit"}), L"Work");
    EXPECT_EQ(After({"", ""}), L"Work");
    EXPECT_EQ(store_.Chosen(), L"Work");
    // Only real changes of profile switch: none for a window of the active profile.
    EXPECT_EQ(switches_, (std::vector<std::wstring>{L"Term", L"Game", L"Term", L"Work"}));
    EXPECT_EQ(profiletest::Read(folder_.path()), profiletest::Tagged("work"));
}

// After a hand switch to Plain, windows that no list names bring back Plain, not Work.
TEST_F(WindowFollowerTest, AChoiceByHandIsWhatComesBack) {
    EXPECT_EQ(After({"xterm", "XTerm"}), L"Term");
    ASSERT_EQ(store_.Switch(L"Plain"), ProfileError::kNone);
    EXPECT_EQ(After({"gedit", "Gedit"}), L"Plain");
    EXPECT_EQ(After({"game", "Game"}), L"Game");
    EXPECT_EQ(After({"gedit", "Gedit"}), L"Plain");
}

// The first call, with no window activated yet, asks for nothing. Repeated calls for the same
// window also ask again for nothing.
TEST_F(WindowFollowerTest, NothingHappensWithoutAChangeOfWindow) {
    follower_.OnWindowChange();
    window_.Activate({"xterm", "XTerm"});
    follower_.OnWindowChange();
    follower_.OnWindowChange();
    EXPECT_EQ(switches_, std::vector<std::wstring>{L"Term"});
}

// A refused switch leaves Work active. A later call with no new window does not retry it, but
// activating the same window again does.
TEST_F(WindowFollowerTest, ARefusedSwitchWaitsForTheNextChangeOfWindow) {
    refusal_ = ProfileError::kBusy;
    EXPECT_EQ(After({"xterm", "XTerm"}), L"Work");
    refusal_ = ProfileError::kNone;
    follower_.OnWindowChange();
    EXPECT_EQ(store_.Active(), L"Work");
    EXPECT_EQ(After({"xterm", "XTerm"}), L"Term");
}

// After a rename, the new name is found only once ReloadClasses has run, and the list file moves
// with the folder. ProfileFor answers which profile names a window without switching.
TEST_F(WindowFollowerTest, ClassesFollowTheirProfileThroughRenamesAndSwitches) {
    EXPECT_EQ(After({"game", "Game"}), L"Game");
    ASSERT_EQ(store_.Rename(L"Game", L"Play"), ProfileError::kNone);
    follower_.ReloadClasses();
    EXPECT_EQ(After({"gedit", "Gedit"}), L"Work");
    EXPECT_EQ(After({"game", "Game"}), L"Play");
    EXPECT_EQ(ReadWindowClasses(store_.FolderOf(L"Play")), Classes{"game"});
    EXPECT_EQ(follower_.ProfileFor({"xterm", ""}), L"Term");
}

// FollowCurrent acts on the window already active at start, without waiting for a change.
TEST_F(WindowFollowerTest, TheWindowActiveAtTheStartIsFollowed) {
    window_.Activate({"game", "Game"});
    follower_.FollowCurrent();
    EXPECT_EQ(store_.Active(), L"Game");
}

}  // namespace
