#include "profiles/ProfileStore.h"

#include <unistd.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <system_error>

#include "platform/Trace.h"
#include "profiles/ProfileFiles.h"
#include "profiles/ProfileName.h"

namespace fs = std::filesystem;

ProfileStore::ProfileStore(std::wstring dataFolder, platform::IFileSaver& saver)
    : saver_(saver),
      dataFolder_(PathFromWide(dataFolder)),
      profilesFolder_(dataFolder_ / kProfilesFolder),
      statePath_(pugi::as_wide((dataFolder_ / kStateFile).string())) {}

ProfileError ProfileStore::Open() {
    std::error_code error;
    fs::create_directories(profilesFolder_, error);
    if (error) {
        return Failed("cannot make " + profilesFolder_.string() + ": " + error.message());
    }
    TidyProfilesFolder();
    const auto state = ReadProfileState(statePath_);
    if (!state) {
        return StartFresh();
    }
    state_ = *state;
    return Recover();
}

ProfileError ProfileStore::StartFresh() {
    // Profile folders without a record of the active one: the top files belong to none of
    // them for sure, so they become a profile of their own rather than overwrite one.
    const std::wstring name = List().empty() ? std::wstring(kFirstProfile) : FreeName();
    state_ = ProfileState{name, name, ProfileState::Pending::kNone, {}};
    if (const ProfileError error = Record(state_); error != ProfileError::kNone) {
        return error;
    }
    Step();
    return Recover();
}

ProfileError ProfileStore::Recover() {
    if (state_.pending == ProfileState::Pending::kRename && !Exists(state_.active) &&
        Exists(state_.from)) {
        if (const ProfileError error = MoveFolder(FolderOf(state_.from), FolderOf(state_.active));
            error != ProfileError::kNone) {
            return error;
        }
    }
    if (state_.pending == ProfileState::Pending::kFiles && Exists(state_.active)) {
        if (const ProfileError error = CopyDataFiles(FolderOf(state_.active), dataFolder_);
            error != ProfileError::kNone) {
            return error;
        }
    }
    if (!Exists(state_.active)) {
        // The top files are the active profile's own; only its copy of them is missing.
        if (const ProfileError error = MakeFolder(state_.active, &dataFolder_);
            error != ProfileError::kNone) {
            return error;
        }
    }
    ProfileState settled = state_;
    settled.pending = ProfileState::Pending::kNone;
    settled.from.clear();
    if (!Exists(settled.chosen)) {
        settled.chosen = settled.active;
    }
    return settled == state_ ? ProfileError::kNone : Record(settled);
}

ProfileError ProfileStore::Settle() {
    // What the other operations read and record assumes the top files are the active
    // profile's own.
    return Settled() ? ProfileError::kNone : Recover();
}

std::vector<std::wstring> ProfileStore::List() const {
    std::vector<std::wstring> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(profilesFolder_, error)) {
        const std::string bytes = entry.path().filename().string();
        if (entry.is_directory(error) && !WhyNoProfileName(bytes)) {
            names.push_back(pugi::as_wide(bytes));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool ProfileStore::Exists(const std::wstring& name) const {
    std::error_code error;
    return CheckProfileName(name) == ProfileError::kNone && fs::is_directory(FolderOf(name), error);
}

fs::path ProfileStore::FolderOf(const std::wstring& name) const {
    return profilesFolder_ / PathFromWide(name);
}

ProfileError ProfileStore::Add(const std::wstring& name) {
    if (const ProfileError error = CheckNewName(name); error != ProfileError::kNone) {
        return error;
    }
    return MakeFolder(name, nullptr);
}

// Duplicate and Rename alike: a new name, a profile to take it from, and no switch left half
// done.
ProfileError ProfileStore::CheckCopy(const std::wstring& from, const std::wstring& to) {
    if (const ProfileError error = CheckNewName(to); error != ProfileError::kNone) {
        return error;
    }
    if (!Exists(from)) {
        return ProfileError::kNoSuchProfile;
    }
    return Settle();
}

ProfileError ProfileStore::Duplicate(const std::wstring& from, const std::wstring& to) {
    if (const ProfileError error = CheckCopy(from, to); error != ProfileError::kNone) {
        return error;
    }
    const fs::path source = from == state_.active ? dataFolder_ : FolderOf(from);
    return MakeFolder(to, &source);
}

ProfileError ProfileStore::Rename(const std::wstring& from, const std::wstring& to) {
    if (const ProfileError error = CheckCopy(from, to); error != ProfileError::kNone) {
        return error;
    }
    const ProfileState before = state_;
    ProfileState next = state_;
    if (next.chosen == from) {
        next.chosen = to;
    }
    if (from == state_.active) {
        next.active = to;
        next.pending = ProfileState::Pending::kRename;
        next.from = from;
        if (const ProfileError error = Record(next); error != ProfileError::kNone) {
            return error;
        }
        Step();
    }
    if (const ProfileError error = MoveFolder(FolderOf(from), FolderOf(to));
        error != ProfileError::kNone) {
        // The folder keeps its name, so the record must too; should that fail, the record
        // still says which folder to rename, and the next start does it.
        if (before != state_ && Record(before) != ProfileError::kNone) {
            state_ = before;
        }
        return error;
    }
    Step();
    next.pending = ProfileState::Pending::kNone;
    next.from.clear();
    return next == state_ ? ProfileError::kNone : Record(next);
}

ProfileError ProfileStore::Remove(const std::wstring& name) {
    if (!Exists(name)) {
        return ProfileError::kNoSuchProfile;
    }
    if (const ProfileError error = Settle(); error != ProfileError::kNone) {
        return error;
    }
    const std::vector<std::wstring> names = List();
    if (names.size() < 2) {
        return ProfileError::kLastProfile;
    }
    if (name == state_.active) {
        const std::wstring& other = names.front() == name ? names[1] : names.front();
        if (const ProfileError error = Switch(other); error != ProfileError::kNone) {
            return error;
        }
    }
    const fs::path trash = TemporaryFolder("removed");
    if (const ProfileError error = MoveFolder(FolderOf(name), trash);
        error != ProfileError::kNone) {
        return error;
    }
    Step();
    std::error_code error;
    fs::remove_all(trash, error);
    if (state_.chosen != name) {
        return ProfileError::kNone;
    }
    ProfileState next = state_;
    next.chosen = next.active;
    return Record(next);
}

ProfileError ProfileStore::Switch(const std::wstring& name, Reason reason) {
    if (!Exists(name)) {
        return ProfileError::kNoSuchProfile;
    }
    ProfileState next{
        name, reason == Reason::kByHand ? name : state_.chosen, ProfileState::Pending::kFiles, {}};
    if (name == state_.active && Settled()) {
        next.pending = ProfileState::Pending::kNone;
        return next == state_ ? ProfileError::kNone : Record(next);
    }
    // The order keeps every profile whole: the old files are safe in their folder before the
    // record names the new profile, and the new profile's folder is only read, so a switch
    // that dies while the top files are replaced is redone from it by the next Open(). Top
    // files that are not the active profile's own (an unfinished switch) are kept nowhere.
    if (Settled()) {
        if (const ProfileError error = CopyDataFiles(dataFolder_, FolderOf(state_.active));
            error != ProfileError::kNone) {
            return error;
        }
    }
    const ProfileState before = state_;
    if (const ProfileError error = Record(next); error != ProfileError::kNone) {
        return error;
    }
    Step();
    ProfileError result = CopyDataFiles(FolderOf(name), dataFolder_);
    if (result == ProfileError::kNone) {
        next.pending = ProfileState::Pending::kNone;
        result = Record(next);
    }
    if (result != ProfileError::kNone) {
        RollBack(before);
    }
    return result;
}

void ProfileStore::RollBack(ProfileState before) {
    // The program goes on with the old profile's tables, so its files come back on top, by
    // the same steps as a switch to it: its folder holds them (written as the switch began).
    before.pending = ProfileState::Pending::kFiles;
    before.from.clear();
    if (Record(before) != ProfileError::kNone) {
        // The record still names the new profile, whose switch the next start then finishes;
        // until then nothing is taken from the top files.
        state_ = before;
        platform::Trace("profiles: the switch cannot be undone; the next start finishes it\n");
        return;
    }
    Step();
    if (CopyDataFiles(FolderOf(before.active), dataFolder_) != ProfileError::kNone) {
        platform::Trace("profiles: \"%s\" stays active; its files are put back later\n",
                        pugi::as_utf8(before.active).c_str());
        return;
    }
    before.pending = ProfileState::Pending::kNone;
    if (Record(before) == ProfileError::kNone) {
        platform::Trace("profiles: the switch is undone; \"%s\" stays active\n",
                        pugi::as_utf8(before.active).c_str());
    }
}

ProfileError ProfileStore::CheckNewName(const std::wstring& name) const {
    if (const ProfileError error = CheckProfileName(name); error != ProfileError::kNone) {
        return error;
    }
    std::error_code error;
    return fs::exists(FolderOf(name), error) ? ProfileError::kAlreadyExists : ProfileError::kNone;
}

ProfileError ProfileStore::CopyDataFiles(const fs::path& from, const fs::path& to) {
    saver_.Flush();
    std::string failure;
    for (const char* file : kProfileDataFiles) {
        if (!MirrorDataFile(from, to, file, failure)) {
            return Failed(failure);
        }
        Step();
    }
    return ProfileError::kNone;
}

ProfileError ProfileStore::Record(const ProfileState& state) {
    if (!WriteProfileState(statePath_, state)) {
        return Failed("cannot write " + pugi::as_utf8(statePath_));
    }
    state_ = state;
    return ProfileError::kNone;
}

ProfileError ProfileStore::MakeFolder(const std::wstring& name, const fs::path* filesFrom) {
    // Filled under a name no profile can have, then renamed: a profile folder is never seen
    // half made.
    const fs::path folder = TemporaryFolder("new");
    std::error_code error;
    fs::create_directory(folder, error);
    if (error) {
        return Failed("cannot make " + folder.string() + ": " + error.message());
    }
    ProfileError result = filesFrom ? CopyDataFiles(*filesFrom, folder) : ProfileError::kNone;
    if (result == ProfileError::kNone) {
        result = MoveFolder(folder, FolderOf(name));
    }
    if (result != ProfileError::kNone) {
        fs::remove_all(folder, error);
    }
    return result;
}

ProfileError ProfileStore::MoveFolder(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        return Failed("cannot rename " + from.string() + " to " + to.string() + ": " +
                      error.message());
    }
    return ProfileError::kNone;
}

fs::path ProfileStore::TemporaryFolder(const char* kind) const {
    static std::atomic<unsigned> counter{0};
    return profilesFolder_ / ("." + std::string(kind) + "-" + std::to_string(::getpid()) + "-" +
                              std::to_string(counter++));
}

void ProfileStore::TidyProfilesFolder() const {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(profilesFolder_, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (name.starts_with(".")) {
            fs::remove_all(entry.path(), ignored);
        } else if (const char* reason = WhyNoProfileName(name);
                   reason && entry.is_directory(ignored)) {
            platform::Trace("profiles: a folder in %s is skipped: %s\n", profilesFolder_.c_str(),
                            reason);
        }
    }
}

std::wstring ProfileStore::FreeName() const {
    for (int n = 1;; ++n) {
        std::wstring name = L"Profile " + std::to_wstring(n);
        if (!Exists(name)) {
            return name;
        }
    }
}

ProfileError ProfileStore::Failed(const std::string& what) const {
    platform::Trace("profiles: %s\n", what.c_str());
    return ProfileError::kFileSystem;
}

void ProfileStore::Step() const {
    if (stepHook_) {
        stepHook_();
    }
}
