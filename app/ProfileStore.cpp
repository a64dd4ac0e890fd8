/*
 * Keeps each profile as a folder under the profiles folder, while the program works on the data
 * files at the top of the data folder, the active profile's live copy. A change that touches more
 * than one place records its pending step before the part a crash could leave half done, so Open
 * can finish it through Recover. New and removed folders pass through dot-named temporary folders,
 * which List never shows and Open deletes. Step calls stepHook_, when set, between steps.
 */
#include "app/ProfileStore.h"

#include <unistd.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <system_error>

#include "app/ProfileFiles.h"
#include "app/ProfileName.h"
#include "platform/Trace.h"

namespace fs = std::filesystem;

ProfileStore::ProfileStore(std::wstring dataFolder, platform::IFileSaver& saver)
    : saver_(saver),
      dataFolder_(PathFromWide(dataFolder)),
      profilesFolder_(dataFolder_ / kProfilesFolder),
      statePath_(pugi::as_wide((dataFolder_ / kStateFile).string())) {}

// Leftover temporary folders go before the record is read; a missing or unreadable record starts
// fresh instead of failing.
ProfileError ProfileStore::Open() {
    std::error_code error;
    fs::create_directories(profilesFolder_, error);
    if (error) {
        return Failed("cannot make " + profilesFolder_.string() + ": " + error.message());
    }
    RemoveTemporaryFolders();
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
    // Recorded before the active folder exists: Recover then makes it from the top files, and if
    // that dies the next Open does it again.
    Step();
    return Recover();
}

// Redoes from what is on disk what the record says was under way: a rename of the active folder
// whose move had not happened is made, and a switch that may have left the top files half replaced
// copies them again from the active folder.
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
    // The record is rewritten only when something changed; a chosen profile that has gone falls
    // back to the active one.
    ProfileState settled = state_;
    settled.pending = ProfileState::Pending::kNone;
    settled.from.clear();
    if (!Exists(settled.chosen)) {
        settled.chosen = settled.active;
    }
    return settled == state_ ? ProfileError::kNone : Record(settled);
}

std::vector<std::wstring> ProfileStore::List() const {
    std::vector<std::wstring> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(profilesFolder_, error)) {
        const std::wstring name = pugi::as_wide(entry.path().filename().string());
        // Only folders with valid names count, so temporary dot folders never show; a folder that
        // cannot be read gives an empty list.
        if (entry.is_directory(error) && CheckProfileName(name) == ProfileError::kNone) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool ProfileStore::Exists(const std::wstring& name) const {
    std::error_code error;
    // A name that breaks the rules, such as ".." or one with a slash, is reported absent without
    // looking at the disk.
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

ProfileError ProfileStore::Duplicate(const std::wstring& from, const std::wstring& to) {
    if (const ProfileError error = CheckNewName(to); error != ProfileError::kNone) {
        return error;
    }
    if (!Exists(from)) {
        return ProfileError::kNoSuchProfile;
    }
    // The active profile's live files are those at the top, which its own folder may lag behind,
    // so the copy is taken from there.
    const fs::path source = from == state_.active ? dataFolder_ : FolderOf(from);
    return MakeFolder(to, &source);
}

ProfileError ProfileStore::Rename(const std::wstring& from, const std::wstring& to) {
    if (const ProfileError error = CheckNewName(to); error != ProfileError::kNone) {
        return error;
    }
    if (!Exists(from)) {
        return ProfileError::kNoSuchProfile;
    }
    ProfileState next = state_;
    if (next.chosen == from) {
        next.chosen = to;
    }
    // For the active profile the record goes first, with pending kRename and the old name in from,
    // so Recover can finish the move; renaming active A to B writes {B, chosen, kRename, A}, moves
    // the folder, then writes {B, chosen, kNone}.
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
    const std::vector<std::wstring> names = List();
    // The last profile cannot go: with fewer than two folders the answer is kLastProfile.
    if (names.size() < 2) {
        return ProfileError::kLastProfile;
    }
    if (name == state_.active) {
        // The active profile is first switched away to the first other name in sorted order: with
        // A, B and C, removing A switches to B and removing B switches to A.
        const std::wstring& other = names.front() == name ? names[1] : names.front();
        if (const ProfileError error = Switch(other); error != ProfileError::kNone) {
            return error;
        }
    }
    // Moved into a dot folder before deletion, so a half-deleted folder never shows as a profile
    // and the next Open removes what is left.
    const fs::path trash = TemporaryFolder("removed");
    if (const ProfileError error = MoveFolder(FolderOf(name), trash);
        error != ProfileError::kNone) {
        return error;
    }
    Step();
    std::error_code error;
    fs::remove_all(trash, error);
    // When the chosen profile went, the active one becomes the chosen one.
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
    // Only a switch by hand makes the new profile the chosen one; other reasons keep chosen as it
    // was.
    ProfileState next{
        name, reason == Reason::kByHand ? name : state_.chosen, ProfileState::Pending::kFiles, {}};
    if (name == state_.active) {
        next.pending = ProfileState::Pending::kNone;
        return next == state_ ? ProfileError::kNone : Record(next);
    }
    // The order keeps every profile whole: the old files are safe in their folder before the
    // record names the new profile, and the new profile's folder is only read, so a switch
    // that dies while the top files are replaced is redone from it by the next Open().
    if (const ProfileError error = CopyDataFiles(dataFolder_, FolderOf(state_.active));
        error != ProfileError::kNone) {
        return error;
    }
    if (const ProfileError error = Record(next); error != ProfileError::kNone) {
        return error;
    }
    Step();
    if (const ProfileError error = CopyDataFiles(FolderOf(name), dataFolder_);
        error != ProfileError::kNone) {
        return error;
    }
    next.pending = ProfileState::Pending::kNone;
    return Record(next);
}

ProfileError ProfileStore::CheckNewName(const std::wstring& name) const {
    if (const ProfileError error = CheckProfileName(name); error != ProfileError::kNone) {
        return error;
    }
    std::error_code error;
    // Any existing entry under the name, file or folder, blocks it.
    return fs::exists(FolderOf(name), error) ? ProfileError::kAlreadyExists : ProfileError::kNone;
}

ProfileError ProfileStore::CopyDataFiles(const fs::path& from, const fs::path& to) {
    saver_.Flush();
    std::string failure;
    // Stops at the first file MirrorDataFile fails on and traces its failure text; files mirrored
    // before it stay as they are.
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
    // On failure the temporary folder and whatever was copied into it are removed, and the first
    // error is returned.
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
    // Names look like ".new-4242-0": the leading dot keeps them out of List and CheckProfileName,
    // and the process id with a per-process counter keeps names apart.
    static std::atomic<unsigned> counter{0};
    return profilesFolder_ / ("." + std::string(kind) + "-" + std::to_string(::getpid()) + "-" +
                              std::to_string(counter++));
}

void ProfileStore::RemoveTemporaryFolders() const {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(profilesFolder_, error)) {
        if (entry.path().filename().string().starts_with(".")) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

std::wstring ProfileStore::FreeName() const {
    // Counts up from 1 to the first name with no profile folder: with "Profile 1" and "Profile 2"
    // present it returns "Profile 3".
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
