#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileSaver.h"
#include "profiles/ProfileError.h"
#include "profiles/ProfileState.h"

// The user's profiles in the data folder. Each profile is a folder "profiles/<name>/" with its
// own four data files; the active profile's files are the four files at the top of the data
// folder, where every table reads and writes them, and its folder holds them as of the last
// switch. "profiles.xml" names the active profile. Every step writes whole files atomically and
// records what it is about to do first, so a process killed at any point leaves each profile's
// files whole; Open() finishes what a killed process left half done.
class ProfileStore {
public:
    static constexpr const wchar_t* kFirstProfile = L"Profile 1";
    static constexpr const char* kStateFile = "profiles.xml";
    static constexpr const char* kProfilesFolder = "profiles";

    // Every step that reads or replaces the top files flushes `saver` first, so that no save
    // the tables handed it lands after them.
    explicit ProfileStore(std::wstring dataFolder,
                          platform::IFileSaver& saver = platform::ImmediateFileSaver::Instance());

    // Makes the folder consistent: the first start keeps the existing data files as "Profile 1";
    // a switch or rename cut short is finished. The other operations need it first; false
    // (traced) when the folder cannot be written.
    ProfileError Open();

    // The profile names, sorted.
    std::vector<std::wstring> List() const;
    const std::wstring& Active() const { return state_.active; }
    // The profile the user chose last, as against one a window change made active.
    const std::wstring& Chosen() const { return state_.chosen; }
    bool Exists(const std::wstring& name) const;
    // False after a switch that could neither finish nor be undone: the top files are then
    // partly another profile's, and the active profile's own lie in its folder, from where the
    // next switch or start puts them back.
    bool Settled() const { return state_.pending == ProfileState::Pending::kNone; }

    // A profile without data files: its tables start at their defaults.
    ProfileError Add(const std::wstring& name);
    // A new profile with the current data files of `from`.
    ProfileError Duplicate(const std::wstring& from, const std::wstring& to);
    ProfileError Rename(const std::wstring& from, const std::wstring& to);
    // Never the last profile; the active one is first switched away from.
    ProfileError Remove(const std::wstring& name);

    enum class Reason { kByHand, kByWindow };
    // Keeps the top files in the active profile's folder and puts `name`'s on top. A switch by
    // hand also makes `name` the chosen profile. Switching to the active profile does nothing
    // but finish what an earlier switch left. A switch that cannot finish is undone and
    // answers why: the active profile stays, and only its own folder took the top files.
    ProfileError Switch(const std::wstring& name, Reason reason = Reason::kByHand);

    // The folder's own path of one profile.
    std::filesystem::path FolderOf(const std::wstring& name) const;
    const std::filesystem::path& DataFolder() const { return dataFolder_; }

    // Test hook: called after each step that changed something on disk, so a test can end the
    // process there.
    void SetStepHookForTesting(std::function<void()> hook) { stepHook_ = std::move(hook); }

private:
    ProfileError StartFresh();
    ProfileError Recover();
    // Finishes a switch that could neither finish nor be undone, as the next start would.
    ProfileError Settle();
    ProfileError CheckNewName(const std::wstring& name) const;
    ProfileError CheckCopy(const std::wstring& from, const std::wstring& to);
    ProfileError CopyDataFiles(const std::filesystem::path& from, const std::filesystem::path& to);
    ProfileError Record(const ProfileState& state);
    // Makes the profile active `before` a switch that could not finish active again.
    void RollBack(ProfileState before);
    ProfileError MakeFolder(const std::wstring& name, const std::filesystem::path* filesFrom);
    ProfileError MoveFolder(const std::filesystem::path& from, const std::filesystem::path& to);
    std::filesystem::path TemporaryFolder(const char* kind) const;
    // Removes the temporary folders a killed process left; traces folders that cannot be
    // profiles.
    void TidyProfilesFolder() const;
    std::wstring FreeName() const;
    ProfileError Failed(const std::string& what) const;
    void Step() const;

    platform::IFileSaver& saver_;
    std::filesystem::path dataFolder_;
    std::filesystem::path profilesFolder_;
    std::wstring statePath_;
    ProfileState state_;
    std::function<void()> stepHook_;
};
