#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "fakes/TempFolder.h"
#include "profiles/ProfileFiles.h"
#include "profiles/ProfileStore.h"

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

// Runs `operation` on a store over `folder` in a child process that is killed (SIGKILL) after
// `step` steps that changed the disk; true when the kill came before the operation ended.
inline bool KilledAfter(const std::filesystem::path& folder, int step,
                        const std::function<void(ProfileStore&)>& operation) {
    const pid_t child = ::fork();
    if (child == 0) {
        ProfileStore store(folder.wstring());
        store.Open();
        int steps = 0;
        store.SetStepHookForTesting([&steps, step] {
            if (++steps == step) {
                ::raise(SIGKILL);
            }
        });
        operation(store);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace profiletest
