#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config (the home folder from $HOME, else from the password database). Empty when no home
// folder is known.
std::wstring ConfigHome();

// The user's data folder, where the data files (the user's settings) are read and written:
// ConfigHome() + "/vhidkey", without a trailing separator; empty when ConfigHome() is. It may
// not exist yet (MakePrivateFolder makes it).
std::wstring DataFolder();

// DataFolder() + "/" + name; empty when the data folder is unknown, so nothing is written at
// the root of the file system.
std::wstring DataFilePath(std::wstring_view name);

// Test hook: makes DataFolder() answer `folder` (empty restores the real one).
void SetDataFolderForTesting(std::wstring folder);

// Makes `folder` and each missing folder above it with mode 0700, as the user's configuration
// folders are made; folders that exist are left as they are. False (traced with the reason)
// when a folder cannot be made or the path is taken by something else.
bool MakePrivateFolder(const std::wstring& folder);

// Copies each of `names` that lies in `from` into `to`, unless `to` already holds a file of
// that name: an existing file is never replaced, not even by a copy made at the same moment.
// A copy that fails is traced. Answers the names copied.
std::vector<std::wstring> CopyMissingFiles(const std::wstring& from, const std::wstring& to,
                                           const std::vector<std::wstring>& names);

}  // namespace platform
