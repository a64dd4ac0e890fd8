/*
 * Creates the platform's device monitor and starts it with the callback; nullptr when either step
 * fails.
 */
#include "hid/HidDiscovery.h"

std::unique_ptr<platform::IDeviceMonitor> RegisterDeviceInterfaceNotification(
    platform::DeviceChangeCallback callback) {
    std::unique_ptr<platform::IDeviceMonitor> monitor = platform::Hid().CreateMonitor();
    if (!monitor || !monitor->Start(std::move(callback))) {
        return nullptr;
    }
    return monitor;
}
