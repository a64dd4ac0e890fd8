#pragma once

#include <string>

#include "profiles/ProfileError.h"
#include "profiles/ProfileStore.h"

// What a switch of profiles does to the running program besides its files.
class IProfileTarget {
public:
    virtual ~IProfileTarget() = default;
    // True while a window waits for the user (a dialog edits the tables in memory); no switch
    // then.
    virtual bool Busy() const = 0;
    // A playing macro stops with its keys released, and every re-mapped key held now is let
    // go. Until HandOver, keys act under the old assignments: the filter driver still
    // withholds the old profile's keys and no others.
    virtual void ReleaseKeys() = 0;
    // The tables read the new top files.
    virtual void ReloadTables() = 0;
    // The filter driver gets the new list of re-assigned keys.
    virtual void SendKeyList() = 0;
    // Keys act under the assignments now in place, the new ones or, after a switch that
    // failed, the old ones: a macro the old ones started during the switch stops, and every
    // key they hold is let go.
    virtual void HandOver() = 0;
    // The window shows the new profile and its key marks; its lighting goes to the keyboard.
    virtual void ShowProfile() = 0;
};

// Switches the running program to the profile `name`: the keys held are released, the files
// switched, the tables reloaded, the key list sent (first, since keys are typed at once), the
// keys handed over to the new assignments, then the lighting. The virtual device stays. Switching
// to the active profile only records the choice, unless an earlier switch left its files to be
// put back. A switch that fails leaves the program with the profile it had.
ProfileError SwitchProfile(ProfileStore& store, IProfileTarget& target, const std::wstring& name,
                           ProfileStore::Reason reason);
