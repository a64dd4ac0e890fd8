#include "platform/HidPlatform.h"

// Placeholder until the hidraw/sysfs/socket backend lands: lists nothing, opens nothing.
namespace platform {
namespace {

class NoHidPlatform : public IHidPlatform {
public:
    std::optional<std::vector<HidInterfaceEntry>> ListInterfaces() override {
        return std::vector<HidInterfaceEntry>{};
    }
    std::unique_ptr<IHidHandle> Open(const std::wstring&, uint32_t) override { return nullptr; }
    std::unique_ptr<IDeviceMonitor> CreateMonitor() override { return nullptr; }
};

}  // namespace

std::unique_ptr<IHidPlatform> CreateLinuxHidPlatform() {
    return std::make_unique<NoHidPlatform>();
}

}  // namespace platform
