#include "fakes/SmallDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace fakes {

SmallDisk::SmallDisk(const std::filesystem::path& folder, std::size_t bytes)
    : folder_(folder), filler_(folder / ".filler") {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

bool SmallDisk::Fill(std::size_t leave) {
    const int fd = ::open(filler_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // Written until the disk refuses, then cut back: the free space is then known to the
    // byte whatever the file system keeps for itself.
    const std::vector<char> block(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) {
        size += n;
    }
    const bool full = errno == ENOSPC && static_cast<std::size_t>(size) >= leave;
    const bool cut = full && ::ftruncate(fd, size - static_cast<off_t>(leave)) == 0;
    ::close(fd);
    return cut;
}

void SmallDisk::Free() {
    std::error_code ignored;
    std::filesystem::remove(filler_, ignored);
}

}  // namespace fakes
