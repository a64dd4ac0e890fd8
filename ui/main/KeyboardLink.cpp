/*
 * Opens and closes the HID device through the lighting queue's writer, so these steps run in order
 * with the queued lighting reports. Opening waits in Call and returns the device's answer, while
 * Close is posted and returns at once.
 */
#include "ui/main/KeyboardLink.h"

bool KeyboardLink::OpenByConfiguration() {
    // A product id of 0 lets any product of the vendor pass.
    const int32_t productId = config_.pid;
    // A product id of 0x1234 gives a list of one id, while 0 gives a count of 0.
    const int32_t productIdCount = productId != 0 ? 1 : 0;
    bool opened = false;
    commands_.writer().Call([&] {
        opened = device_.Open(config_.vid, productIdCount, &productId, config_.interface,
                              config_.subdevice, nullptr, HidDevice::kDefaultOpenMode);
    });
    return opened;
}

bool KeyboardLink::OpenByPath(const std::wstring& path) {
    bool opened = false;
    commands_.writer().Call([&] { opened = device_.Open(path, HidDevice::kDefaultOpenMode); });
    return opened;
}

void KeyboardLink::Close() {
    // The posted task runs after Close has returned, so it captures the device pointer itself.
    commands_.writer().Post([device = &device_] { device->Close(); });
}
