#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/HidPlatform.h"

// The program's handle on the keyboard's control interface. Each operation serialises itself
// against other callers of the same operation; different operations do not exclude each other.
class HidDevice {
public:
    static constexpr uint32_t kDefaultOpenMode = 0xC0000003;
    static constexpr int kReportLength = 8;
    static constexpr int kWriteTimeoutMs = 3000;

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
    platform::HidCaps caps() const;

private:
    enum class State { kClosed, kFailed, kOpen };

    // What one operation works with. A transfer keeps its own reference to the handle, so a
    // Close or Open on another thread never destroys a handle that is still in use.
    struct Snapshot {
        std::shared_ptr<platform::IHidHandle> handle;
        State state = State::kClosed;
        platform::HidCaps caps{};
        uint32_t HandleTraceValue() const;
    };

    Snapshot Current() const;
    void Publish(std::shared_ptr<platform::IHidHandle> handle, State state,
                 const std::optional<platform::HidCaps>& caps);

    mutable std::mutex mutex_;  // guards the fields below; held only to copy or replace them
    platform::HidCaps caps_{};
    State state_ = State::kClosed;
    std::shared_ptr<platform::IHidHandle> handle_;
};
