#pragma once

#include <memory>

#include "fakes/FakeHidState.h"

namespace fakes {

// Registers its callback with the fake platform on Start and withdraws it on destruction.
class FakeDeviceMonitor final : public platform::IDeviceMonitor {
public:
    explicit FakeDeviceMonitor(std::shared_ptr<FakeHidState> state);
    ~FakeDeviceMonitor() override;

    bool Start(platform::DeviceChangeCallback callback) override;

private:
    std::shared_ptr<FakeHidState> state_;
    int id_ = -1;
};

}  // namespace fakes
