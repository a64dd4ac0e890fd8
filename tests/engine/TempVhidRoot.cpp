/*
 * Points $VHID_ROOT at one temporary folder per process and builds the filter socket path under
 * it.
 */
#include "TempVhidRoot.h"

#include <stdlib.h>

#include "fakes/TempFolder.h"
#include "platform/FilterProtocol.h"

std::string UseTempVhidRoot() {
    // A function-local static is set up once even under concurrent calls, so setenv runs only on
    // the first call.
    static const std::string root = [] {
        static const fakes::TempFolder folder;  // removed when the process ends
        ::setenv("VHID_ROOT", folder.path().c_str(), 1);
        return folder.path().string();
    }();
    return root;
}

std::string TempFilterSocketPath() {
    return UseTempVhidRoot() + "/" + filterproto::kSocketName;
}
