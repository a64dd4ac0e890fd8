#pragma once

#include <cstddef>
#include <filesystem>

namespace fakes {

// A small tmpfs mounted on an existing empty folder for the guard's lifetime, to run out of
// space for real. Mounting needs root (CAP_SYS_ADMIN); Mounted() says whether it worked, so
// a test can skip where it cannot.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, std::size_t bytes);
    // Detached lazily: a process still using the folder keeps it until it lets go.
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // Takes all the free space but `leave` bytes with a file of its own; false when that
    // could not be arranged.
    bool Fill(std::size_t leave);
    // Gives back what Fill took.
    void Free();

private:
    std::filesystem::path folder_;
    std::filesystem::path filler_;
    bool mounted_ = false;
};

}  // namespace fakes
