#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

constexpr std::size_t kNoFault = static_cast<std::size_t>(-1);
std::atomic<std::size_t> gFailAfterBytes{kNoFault};

bool WriteAll(int fd, std::string_view bytes) {
    const std::size_t limit = gFailAfterBytes.load();
    std::size_t written = 0;
    while (written < bytes.size()) {
        std::size_t chunk = bytes.size() - written;
        if (limit != kNoFault) {
            if (written >= limit) {
                errno = EIO;
                return false;
            }
            chunk = std::min(chunk, limit - written);
        }
        const ssize_t n = ::write(fd, bytes.data() + written, chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    // mkstemp creates 0600; data files are ordinary user files.
    ::fchmod(fd, 0644);
    const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void SetWriteFaultForTesting(std::optional<std::size_t> failAfterBytes) {
    gFailAfterBytes = failAfterBytes.value_or(kNoFault);
}

}  // namespace platform
