#pragma once

#include <memory>
#include <string>

#include "platform/HidPlatform.h"
#include "platform/linux/SysfsHidraw.h"

namespace platform {

// Where the Linux HID layer looks. The defaults are the real system's; tests point them at a
// fake sysfs tree and a folder of their own socket devices.
struct LinuxHidConfig {
    HidrawRoots hidraw;
    std::string socketFolder;  // empty: $VHID_ROOT/hid, read at each use
    bool watchUdev = true;     // off in tests, which must not hear the machine's own devices

    std::string SocketFolder() const;
};

std::unique_ptr<IHidPlatform> CreateLinuxHidPlatform(LinuxHidConfig config);

}  // namespace platform
