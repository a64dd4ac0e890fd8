#include "TempVhidRoot.h"

#include <stdlib.h>

#include <mutex>

#include "platform/FilterProtocol.h"

std::string UseTempVhidRoot() {
    static std::once_flag once;
    static std::string root;
    std::call_once(once, [] {
        char folder[] = "/tmp/vhk-engine-XXXXXX";
        root = ::mkdtemp(folder) ? folder : "/tmp";
        ::setenv("VHID_ROOT", root.c_str(), 1);
    });
    return root;
}

std::string TempFilterSocketPath() {
    return UseTempVhidRoot() + "/" + filterproto::kSocketName;
}
