#pragma once

#include <memory>
#include <string>

#include "fakes/FakeHidState.h"

namespace fakes {

// An open fake interface. Every call is recorded and answered from the interface's script as
// it stands at the time of the call; an unplugged interface fails with ENODEV.
class FakeHidHandle final : public platform::IHidHandle {
public:
    FakeHidHandle(std::shared_ptr<FakeHidState> state, std::wstring path, uint32_t openMode);
    ~FakeHidHandle() override;

    bool GetAttributes(platform::HidAttributes& attributes) override;
    bool GetCaps(platform::HidCaps& caps) override;
    int Write(const uint8_t* data, std::size_t length, int timeoutMs) override;
    bool GetFeature(uint8_t* data, std::size_t length) override;
    bool SetFeature(const uint8_t* data, std::size_t length) override;

private:
    std::size_t Begin(HidCall kind, const uint8_t* data = nullptr, std::size_t length = 0);
    template <typename Value>
    bool ReadScripted(HidCall kind, std::optional<Value> FakeHidInterface::*member, Value& value);

    std::shared_ptr<FakeHidState> state_;
    std::wstring path_;
    uint32_t openMode_;
};

}  // namespace fakes
