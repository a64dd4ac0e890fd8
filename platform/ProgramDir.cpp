/*
 * Finds the running executable's folder, or a test override kept under a mutex, and builds file
 * paths in it; VhidRoot reads the socket folder from the environment.
 */
#include "platform/ProgramDir.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {
namespace {

std::mutex gMutex;
std::wstring gOverride;

}  // namespace

std::wstring ProgramDirectory() {
    {
        std::lock_guard lock(gMutex);
        if (!gOverride.empty()) {
            return gOverride;
        }
    }
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // When the link cannot be read, the current directory is answered.
        return L".";
    }
    return pugi::as_wide(exe.parent_path().string());
}

std::wstring ProgramFilePath(std::wstring_view name) {
    return ProgramDirectory() + L"/" + std::wstring(name);
}

void SetProgramDirectoryForTesting(std::wstring directory) {
    std::lock_guard lock(gMutex);
    gOverride = std::move(directory);
}

std::string VhidRoot() {
    const char* root = std::getenv("VHID_ROOT");
    // An empty VHID_ROOT counts as unset.
    return root && *root ? std::string(root) : std::string("/run/vhid");
}

}  // namespace platform
