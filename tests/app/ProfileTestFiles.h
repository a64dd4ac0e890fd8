#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/ProfileFiles.h"
#include "app/ProfileStore.h"
#include "fakes/TempFolder.h"

namespace profiletest {

// The four data files of one profile; std::nullopt where a file is missing.
using Contents = std::array<std::optional<std::string>, kProfileDataFiles.size()>;

// Distinct content for each file, marked with `tag`.
inline Contents Tagged(const std::string& tag) {
    Contents contents;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        contents[i] = "<" + tag + "-" + kProfileDataFiles[i] + "/>";
    }
    return contents;
}

inline void Write(const std::filesystem::path& folder, const Contents& contents) {
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        if (contents[i]) {
            fakes::WriteText(folder / kProfileDataFiles[i], *contents[i]);
        } else {
            std::filesystem::remove(folder / kProfileDataFiles[i]);
        }
    }
}

inline Contents Read(const std::filesystem::path& folder) {
    Contents contents;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        contents[i] = fakes::ReadText(folder / kProfileDataFiles[i]);
    }
    return contents;
}

// What a profile holds now: the top files for the active one, its folder for the others.
inline Contents Current(const ProfileStore& store, const std::wstring& name) {
    return Read(name == store.Active() ? store.DataFolder() : store.FolderOf(name));
}

}  // namespace profiletest
