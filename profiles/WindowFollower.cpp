/*
 * Decides which profile the active window asks for and switches to it through the switchTo_
 * callback. ReloadClasses caches each profile's classes in the order List gives, so ProfileFor
 * returns the first profile that names the window, else the profile chosen by hand. Follow acts
 * only when that profile differs from the active one; it then calls switchTo_ once and traces the
 * outcome.
 */
#include "profiles/WindowFollower.h"

#include <pugixml.hpp>

#include "platform/Trace.h"
#include "profiles/WindowClasses.h"

namespace {

// As the trace names a window: by its application id where the desktop gives one, else by
// its WM_CLASS, "instance" ("class").
std::string Described(const platform::WindowClass& window) {
    if (!window.appId.empty()) {
        return "app_id \"" + window.appId + "\"";
    }
    return "\"" + window.instance + "\" (\"" + window.name + "\")";
}

}  // namespace

WindowFollower::WindowFollower(ProfileStore& store, platform::IActiveWindow& window,
                               SwitchTo switchTo)
    : store_(store), window_(window), switchTo_(std::move(switchTo)) {
    ReloadClasses();
}

void WindowFollower::ReloadClasses() {
    classes_.clear();
    // Profiles with no classes, or with an unreadable file, are left out and can never win a
    // window.
    for (const std::wstring& profile : store_.List()) {
        std::vector<std::string> classes = ReadWindowClasses(store_.FolderOf(profile));
        if (!classes.empty()) {
            classes_.emplace_back(profile, std::move(classes));
        }
    }
}

void WindowFollower::OnWindowChange() {
    if (const auto window = window_.TakeChange()) {
        Follow(*window);
    }
}

std::wstring WindowFollower::ProfileFor(const platform::WindowClass& window) const {
    for (const auto& [profile, classes] : classes_) {
        if (NamesWindow(classes, window)) {
            return profile;
        }
    }
    // No profile names the window, so the profile chosen by hand applies.
    return store_.Chosen();
}

void WindowFollower::Follow(const platform::WindowClass& window) {
    const std::wstring profile = ProfileFor(window);
    // Windows of the same profile one after another cause no switch and no trace.
    if (profile == store_.Active()) {
        return;
    }
    // Whether it succeeds or is refused, this is the only attempt for this window change.
    const ProfileError error = switchTo_(profile);
    platform::Trace("profiles: window %s asks for \"%s\": %s\n", Described(window).c_str(),
                    pugi::as_utf8(profile).c_str(),
                    error == ProfileError::kNone ? "switched" : ProfileErrorText(error));
}
