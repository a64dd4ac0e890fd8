/*
 * Switches profiles under a running program: held keys are released before the store swaps the
 * data files, then the tables, key list and profile display are refreshed; a busy target refuses,
 * and a switch to the active profile goes straight to the store.
 */
#include "app/ProfileSwitch.h"

#include <pugixml.hpp>

#include "platform/Trace.h"

ProfileError SwitchProfile(ProfileStore& store, IProfileTarget& target, const std::wstring& name,
                           ProfileStore::Reason reason) {
    if (!store.Exists(name)) {
        return ProfileError::kNoSuchProfile;
    }
    if (name == store.Active()) {
        return store.Switch(name, reason);
    }
    if (target.Busy()) {
        return ProfileError::kBusy;
    }
    target.ReleaseKeys();
    if (const ProfileError error = store.Switch(name, reason); error != ProfileError::kNone) {
        return error;
    }
    target.ReloadTables();
    target.SendKeyList();
    target.ShowProfile();
    platform::Trace("profiles: switched to \"%s\"\n", pugi::as_utf8(name).c_str());
    return ProfileError::kNone;
}
