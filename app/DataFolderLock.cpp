/*
 * Takes the data folder's instance.lock before the files are used, and writes the reason to
 * standard error when the process must not go on.
 */
#include "app/DataFolderLock.h"

#include <pugixml.hpp>

#include <cstdio>

namespace {

constexpr char kFileName[] = "instance.lock";
// A holder that took the single-instance lock before this process may still be letting go of
// this one.
constexpr int kWaitMs = 5000;

}  // namespace

bool LockDataFolder(FolderLock& lock, const std::wstring& folder, SingleInstance::Role role) {
    const bool instanceLocked = role == SingleInstance::Role::kFirst;
    const std::string path = pugi::as_utf8(folder);
    // Only a holder of the single-instance lock waits, up to kWaitMs, for the previous holder to
    // let go; any other role asks once. An empty folder counts as a failure.
    const FolderLock::Result result =
        folder.empty()
            ? FolderLock::Result::kFailed
            : lock.Take(path, kFileName, FolderLock::Link::kFollow, instanceLocked ? kWaitMs : 0);
    if (result == FolderLock::Result::kBusy) {
        std::fprintf(stderr,
                     "vhidkey: another vhidkey uses the data folder %s and cannot be reached "
                     "from here (it runs with another runtime folder); nothing was done\n",
                     path.c_str());
        return false;
    }
    // A lock that cannot be made is accepted only with the single-instance lock held, so at least
    // one of the two locks guards the files.
    if (result == FolderLock::Result::kFailed && !instanceLocked) {
        std::fputs(
            "vhidkey: neither the single-instance lock nor the lock of the data folder can be "
            "taken, so another vhidkey could be using the same files; nothing was done\n",
            stderr);
        return false;
    }
    return true;
}
