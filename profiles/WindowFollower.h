#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ActiveWindow.h"
#include "profiles/ProfileStore.h"

// Switching by application: while a window is active that a profile names by its class, that
// profile is active; when the active window is named by none, the profile chosen by hand comes
// back. It acts only when the active window changes. A switch that is refused (a modal
// window of the program is open) is not retried: the next change of the active window, such
// as the one that closing the modal window makes, decides again.
class WindowFollower {
public:
    // Carries out a switch by window; answers why it did not happen.
    using SwitchTo = std::function<ProfileError(const std::wstring& profile)>;

    WindowFollower(ProfileStore& store, platform::IActiveWindow& window, SwitchTo switchTo);

    // Reads every profile's classes again, after they were edited or profiles renamed.
    void ReloadClasses();
    // Follows the window active now.
    void FollowCurrent() { Follow(window_.Current()); }
    // Follows the active window if it changed; for when the source has news.
    void OnWindowChange();

    // The windows open now, for the user to name.
    std::vector<platform::WindowClass> OpenWindows() const { return window_.OpenWindows(); }

    // The profile a window of class `window` asks for.
    std::wstring ProfileFor(const platform::WindowClass& window) const;

private:
    void Follow(const platform::WindowClass& window);

    ProfileStore& store_;
    platform::IActiveWindow& window_;
    SwitchTo switchTo_;
    // Every profile that names classes, in the store's order: the first that names a window
    // wins it.
    std::vector<std::pair<std::wstring, std::vector<std::string>>> classes_;
};
