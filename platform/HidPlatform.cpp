/*
 * Hid answers the test override when one is set, else a Linux platform created on first use and
 * kept for the process's life.
 */
#include "platform/HidPlatform.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<IHidPlatform*> gOverride{nullptr};

}  // namespace

IHidPlatform& Hid() {
    if (IHidPlatform* platform = gOverride.load()) {
        return *platform;
    }
    static const std::unique_ptr<IHidPlatform> linuxPlatform = CreateLinuxHidPlatform();
    return *linuxPlatform;
}

void SetHidPlatformForTesting(IHidPlatform* platform) {
    gOverride = platform;
}

}  // namespace platform
