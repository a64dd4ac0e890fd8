/*
 * Reposts each device-monitor callback as an event code and path to the handler, queued through
 * this object's event loop.
 */
#include "ui/main/DeviceChangePoster.h"

#include "hid/HidDiscovery.h"
#include "platform/Trace.h"
#include "ui/main/DeviceStatus.h"

DeviceChangePoster::~DeviceChangePoster() {
    monitor_.reset();
}

bool DeviceChangePoster::Register() {
    monitor_ = RegisterDeviceInterfaceNotification(
        [this](platform::DeviceChange change, const std::wstring& path) { Post(change, path); });
    if (!monitor_) {
        platform::Trace("device notifications unavailable\n");
    }
    return monitor_ != nullptr;
}

void DeviceChangePoster::Post(platform::DeviceChange change, const std::wstring& path) {
    // Anything but an arrival counts as a removal.
    const uint32_t code = change == platform::DeviceChange::kArrival
                              ? DeviceStatus::kDeviceArrival
                              : DeviceStatus::kDeviceRemoveComplete;
    QMetaObject::invokeMethod(
        this, [this, code, path] { handler_(code, path); }, Qt::QueuedConnection);
}
