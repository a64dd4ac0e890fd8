#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/HidPlatform.h"

// Brings the device monitor's arrivals and removals from its background thread to the
// user-interface thread, as device-change event codes with the interface path.
class DeviceChangePoster : public QObject {
public:
    using Handler = std::function<void(uint32_t eventCode, const std::wstring& path)>;

    explicit DeviceChangePoster(Handler handler) : handler_(std::move(handler)) {}
    // Stops the monitor first; changes still queued are dropped with this object.
    ~DeviceChangePoster() override;

    // False when nothing can be watched (traced); the window then hears of no change.
    bool Register();

private:
    void Post(platform::DeviceChange change, const std::wstring& path);

    Handler handler_;
    std::unique_ptr<platform::IDeviceMonitor> monitor_;
};
