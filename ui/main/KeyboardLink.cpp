#include "ui/main/KeyboardLink.h"

bool KeyboardLink::OpenByConfiguration() {
    // A product id of 0 lets any product of the vendor pass.
    const int32_t productId = config_.pid;
    const int32_t productIdCount = productId != 0 ? 1 : 0;
    return device_.Open(config_.vid, productIdCount, &productId, config_.interface,
                        config_.subdevice, nullptr, HidDevice::kDefaultOpenMode);
}

bool KeyboardLink::OpenByPath(const std::wstring& path) {
    return device_.Open(path, HidDevice::kDefaultOpenMode);
}
