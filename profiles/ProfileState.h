#pragma once

#include <optional>
#include <string>

// What the data folder's "profiles.xml" records: whose files lie at the top of the data folder,
// which profile the user chose by hand (the one that comes back when no window matches), and a
// step that a crash may have cut short.
struct ProfileState {
    enum class Pending {
        kNone,
        // The top files are being replaced by the active profile's folder; redo it.
        kFiles,
        // The active profile's folder is being renamed from `from`; finish it.
        kRename,
    };

    std::wstring active;
    std::wstring chosen;
    Pending pending = Pending::kNone;
    std::wstring from;

    bool operator==(const ProfileState&) const = default;
};

// std::nullopt when the file is missing, damaged or names no active profile. A name no profile
// can have is traced and read as none: a chosen one falls back to the active one.
std::optional<ProfileState> ReadProfileState(const std::wstring& path);
// Replaces the file atomically; false when it could not be written.
bool WriteProfileState(const std::wstring& path, const ProfileState& state);
