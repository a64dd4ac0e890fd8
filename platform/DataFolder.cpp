/*
 * Finds and prepares the user's data folder on Linux. ConfigHome follows $XDG_CONFIG_HOME or the
 * home folder, and DataFolder adds the program's folder to it unless a test override, guarded by
 * gMutex, is set. DataFilePath builds file paths on that folder, and each of these answers empty
 * rather than a root-relative path when no home is known. MakePrivateFolder creates each missing
 * folder along a path with mode 0700. CopyMissingFiles copies named files across, but only where
 * the target has no file of that name, writing each through CreateFileAtomically.
 */
#include "platform/DataFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/Trace.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// gMutex guards gOverride, which SetDataFolderForTesting writes and DataFolder reads, possibly on
// different threads.
std::mutex gMutex;
std::wstring gOverride;

// A set, non-empty $HOME wins; otherwise the password entry of the real user id is used; otherwise
// the result is empty.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return home;
    }
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// A folder that is there, or made with mode 0700; an existing non-folder refuses.
bool MakeOneFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return true;
    }
    // errno is saved before stat, which may overwrite it.
    const int error = errno;
    struct stat status;
    if (error == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return true;
    }
    // An existing path that is not a folder is reported as ENOTDIR, because EEXIST alone would
    // read like success.
    Trace("folders: cannot make %s: %s\n", folder.c_str(),
          std::strerror(error == EEXIST ? ENOTDIR : error));
    return false;
}

std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // bad() catches a read error during the copy. An empty file yields an empty string, not
    // nullopt.
    return in.bad() ? std::nullopt : std::optional<std::string>(bytes.str());
}

// True when the file was copied; a missing source or an existing target is left alone.
bool CopyIfMissing(const std::string& source, const std::string& target) {
    struct stat status;
    // lstat does not follow links, so even a dangling symlink at the target counts as taken. stat
    // on the source does follow links.
    if (::lstat(target.c_str(), &status) == 0 || ::stat(source.c_str(), &status) != 0) {
        return false;
    }
    const std::optional<std::string> bytes = ReadWhole(source);
    if (!bytes) {
        Trace("folders: cannot read %s: %s\n", source.c_str(), std::strerror(errno));
        return false;
    }
    const std::error_code error = CreateFileAtomically(target, *bytes);
    // file_exists means another writer created the target after the check above. That case is not
    // traced, but it still answers false, because nothing was copied.
    if (error && error != std::errc::file_exists) {
        Trace("folders: cannot copy %s to %s: %s\n", source.c_str(), target.c_str(),
              error.message().c_str());
    }
    return !error;
}

}  // namespace

std::wstring ConfigHome() {
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    // The base directory rules ignore a relative path.
    if (configured && configured[0] == '/') {
        return pugi::as_wide(configured);
    }
    const std::string home = HomeFolder();
    // An empty home gives an empty result, not "/.config".
    return home.empty() ? std::wstring() : pugi::as_wide(home + "/.config");
}

std::wstring DataFolder() {
    {
        std::lock_guard lock(gMutex);
        if (!gOverride.empty()) {
            return gOverride;
        }
    }
    const std::wstring home = ConfigHome();
    return home.empty() ? std::wstring() : home + L"/vhidkey";
}

std::wstring DataFilePath(std::wstring_view name) {
    const std::wstring folder = DataFolder();
    return folder.empty() ? std::wstring() : folder + L"/" + std::wstring(name);
}

void SetDataFolderForTesting(std::wstring folder) {
    std::lock_guard lock(gMutex);
    gOverride = std::move(folder);
}

bool MakePrivateFolder(const std::wstring& folder) {
    if (folder.empty()) {
        return false;
    }
    fs::path made;
    // Parts are added one at a time. For "/a/./b/" the loop sees "/", "a", "b" and a trailing
    // empty part, and it makes "/a" and then "/a/b". The root and the empty part are skipped.
    for (const fs::path& part : fs::path(pugi::as_utf8(folder)).lexically_normal()) {
        made /= part;
        if (!part.empty() && part != "/" && !MakeOneFolder(made.string())) {
            return false;
        }
    }
    return true;
}

std::vector<std::wstring> CopyMissingFiles(const std::wstring& from, const std::wstring& to,
                                           const std::vector<std::wstring>& names) {
    std::vector<std::wstring> copied;
    for (const std::wstring& name : names) {
        // Names are joined in wide form and then converted to UTF-8 for the POSIX calls.
        if (CopyIfMissing(pugi::as_utf8(from + L"/" + name), pugi::as_utf8(to + L"/" + name))) {
            copied.push_back(name);
        }
    }
    return copied;
}

}  // namespace platform
