#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/EventFd.h"
#include "engine/FilterConnection.h"

// The program's handle on the filter driver's control device "\\.\vhidflt", which is the
// socket $VHID_ROOT/vhidflt here. The driver serves all requests on one read-write
// connection; a second and third connection for reading and writing only would carry
// nothing, so there is one.
class FilterDevice {
public:
    static constexpr uint32_t kAccessMask = 0xC0000000;
    static constexpr const wchar_t* kDevicePath = L"\\\\.\\vhidflt";

    FilterDevice() = default;
    ~FilterDevice();
    FilterDevice(const FilterDevice&) = delete;
    FilterDevice& operator=(const FilterDevice&) = delete;

    // Closes, then connects again. A missing driver leaves the device closed, silently.
    void Open();
    // Ends every wait on the device (through the cancel event) and drops the connection.
    void Close();
    bool IsOpen() const;

    // 1 when the driver completed the request, else 0 (no device, failed or cancelled). At
    // most outputSize bytes of the answer are copied to `output`.
    int32_t Request(uint32_t code, const void* input, uint32_t inputSize, void* output,
                    uint32_t outputSize);
    // The request's output when the driver completed it; `abandon` as in
    // FilterConnection::Transact.
    std::optional<std::vector<uint8_t>> Call(uint32_t code, const void* input, uint32_t inputSize,
                                             uint32_t outputCapacity,
                                             const std::function<bool()>& abandon = {});
    // Ends the wait of every pending request; the connection stays.
    void CancelWaits();

private:
    std::shared_ptr<FilterConnection> Connection() const;

    mutable std::mutex mutex_;
    std::shared_ptr<FilterConnection> readWrite_;
    EventFd readWriteCancel_;
    std::wstring path_;
};
