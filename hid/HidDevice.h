#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/HidPlatform.h"

// The program's handle on the keyboard's control interface. Each operation serialises itself
// against other callers of the same operation; different operations do not exclude each other.
class HidDevice {
public:
    static constexpr uint32_t kDefaultOpenMode = 0xC0000003;

    HidDevice();
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    bool Open(const std::wstring& path, uint32_t openMode);
    // Opens the first interface that the identity filter lists (see EnumerateHidInterfaces).
    bool Open(int32_t vendorId, int32_t productIdCount, const int32_t* productIds,
              int32_t interfaceNumber, int32_t collectionNumber, uint16_t* versionNumber,
              uint32_t openMode);
    void Close();

    // Writes the 8-byte buffer (cut to the collection's output report length when that is
    // smaller) with a 3000 ms limit; the number of bytes written, 0 on failure.
    int Write(const uint8_t* buffer);
    bool GetFeature(uint8_t* buffer);        // 8 bytes, report id first
    bool SetFeature(const uint8_t* buffer);  // 8 bytes, report id first

    // Neither closed nor failed.
    bool IsOpen() const;
    const platform::HidCaps& caps() const { return caps_; }

private:
    enum class State { kClosed, kFailed, kOpen };

    bool overlappedIo_ = true;
    platform::HidCaps caps_{};
    State state_ = State::kClosed;
    std::shared_ptr<platform::IHidHandle> handle_;
};
