#include "profiles/ProfileSwitch.h"

#include <pugixml.hpp>

#include <chrono>

#include "platform/Trace.h"

ProfileError SwitchProfile(ProfileStore& store, IProfileTarget& target, const std::wstring& name,
                           ProfileStore::Reason reason) {
    if (!store.Exists(name)) {
        return ProfileError::kNoSuchProfile;
    }
    if (name == store.Active() && store.Settled()) {
        return store.Switch(name, reason);
    }
    if (target.Busy()) {
        return ProfileError::kBusy;
    }
    const auto requested = std::chrono::steady_clock::now();
    target.ReleaseKeys();
    const ProfileError error = store.Switch(name, reason);
    if (error == ProfileError::kNone) {
        target.ReloadTables();
        target.SendKeyList();
    }
    // Keys pressed meanwhile acted under the old assignments; nothing they started may
    // outlive them.
    target.HandOver();
    if (error != ProfileError::kNone) {
        return error;
    }
    const auto listed = std::chrono::steady_clock::now();
    target.ShowProfile();
    // Read by the benchmark: keys typed right after a switch depend on this time.
    platform::Trace("profiles: switched to \"%s\"; key list sent after %.1f ms\n",
                    pugi::as_utf8(name).c_str(),
                    std::chrono::duration<double, std::milli>(listed - requested).count());
    return ProfileError::kNone;
}
