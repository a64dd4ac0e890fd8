#include "platform/DamagedFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

constexpr int kMaxTries = 100;

std::string AsideName(const std::string& path, std::time_t now, int attempt) {
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + ".damaged-" + stamp;
    return attempt > 1 ? name + "-" + std::to_string(attempt) : name;
}

// Renames without replacing `aside`; file systems without RENAME_NOREPLACE check first.
bool RenameNoReplace(const std::string& path, const std::string& aside) {
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    struct stat status;
    if (::lstat(aside.c_str(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(path.c_str(), aside.c_str()) == 0;
}

}  // namespace

SetAside SetDamagedFileAside(const std::string& path, std::time_t now) {
    for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
        const std::string aside = AsideName(path, now, attempt);
        // Never over an earlier damaged copy: each one may be the only one left of its day.
        if (RenameNoReplace(path, aside)) {
            return {aside, {}};
        }
        if (errno != EEXIST) {
            return {std::nullopt, {errno, std::generic_category()}};
        }
    }
    return {std::nullopt, std::make_error_code(std::errc::file_exists)};
}

}  // namespace platform
