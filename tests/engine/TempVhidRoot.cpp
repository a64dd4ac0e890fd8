#include "TempVhidRoot.h"

#include <stdlib.h>

#include <filesystem>
#include <mutex>

#include "platform/FilterProtocol.h"

namespace {

// Removes the folder when the process ends.
struct TempFolder {
    std::string path;
    ~TempFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

}  // namespace

std::string UseTempVhidRoot() {
    static std::once_flag once;
    static TempFolder folder;
    std::call_once(once, [] {
        char pattern[] = "/tmp/vhk-engine-XXXXXX";
        if (::mkdtemp(pattern)) {
            folder.path = pattern;
            ::setenv("VHID_ROOT", pattern, 1);
        }
    });
    return folder.path;
}

std::string TempFilterSocketPath() {
    return UseTempVhidRoot() + "/" + filterproto::kSocketName;
}
