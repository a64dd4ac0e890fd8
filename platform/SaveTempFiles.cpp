#include "platform/SaveTempFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string_view>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = ".save-";
constexpr std::size_t kSuffixLength = 6;
constexpr int kCreateAttempts = 100;
constexpr char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixCharCount = sizeof kSuffixChars - 1;

std::string Prefix(const std::string& target) {
    return target + std::string(kMarker);
}

std::string RandomSuffix() {
    unsigned char bytes[kSuffixLength];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the random source the name only has to differ from the last one tried.
        static std::atomic<unsigned> counter{0};
        unsigned seed = counter++ * 2654435761u ^ static_cast<unsigned>(::getpid());
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(seed);
            seed = seed * 1103515245u + 12345u;
        }
    }
    std::string suffix;
    for (unsigned char byte : bytes) {
        suffix.push_back(kSuffixChars[byte % kSuffixCharCount]);
    }
    return suffix;
}

bool IsSuffix(std::string_view text) {
    return text.size() == kSuffixLength &&
           text.find_first_not_of(kSuffixChars) == std::string_view::npos;
}

// Locks a file just created. A cleaner may have taken it for stale between the creation and
// the lock and removed it; the file then has no name any more and the caller tries again.
bool LockCreated(int fd) {
    struct stat status;
    return ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `path` when it is a regular file nobody holds locked, checking that the name still
// leads to the file that was locked (a live save may have renamed it away meanwhile).
void RemoveIfAbandoned(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat locked;
    struct stat named;
    if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        SameFile(locked, named)) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

}  // namespace

std::optional<SaveTemp> CreateSaveTemp(const std::string& target,
                                       const std::optional<mode_t>& keepMode) {
    const mode_t createMode = keepMode ? 0600 : 0644;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string path = Prefix(target) + RandomSuffix();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST) {
            return std::nullopt;
        }
        if (fd < 0) {
            continue;
        }
        if (LockCreated(fd) && (!keepMode || ::fchmod(fd, *keepMode) == 0)) {
            return SaveTemp{fd, path};
        }
        ::unlink(path.c_str());
        ::close(fd);
    }
    return std::nullopt;
}

void RemoveStaleSaveTemps(const std::string& target) {
    const fs::path targetPath(target);
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : ".";
    const std::string namePrefix = targetPath.filename().string() + std::string(kMarker);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, namePrefix.size(), namePrefix) == 0 &&
            IsSuffix(std::string_view(name).substr(namePrefix.size()))) {
            RemoveIfAbandoned(it->path().string());
        }
    }
}

}  // namespace platform
