#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// IVHidevProxy::WriteReport sends one sub-report of the virtual device's 64-byte report.
class IVHidevProxy {
public:
    virtual ~IVHidevProxy() = default;
    // Writes sub-report `subReportId` (1 to 4; 0 puts the data right after the report id)
    // carrying `data`; the success of the write.
    virtual bool WriteReport(const uint8_t* data, std::size_t length, uint8_t subReportId) = 0;
};

// The held state of one sub-report and the sender that writes it.
template <std::size_t N>
class SubReport {
public:
    SubReport(uint8_t id, IVHidevProxy& sender) : id_(id), sender_(sender) {}

    uint8_t id() const { return id_; }
    std::array<uint8_t, N>& payload() { return payload_; }
    const std::array<uint8_t, N>& payload() const { return payload_; }
    // Stores a 16-bit usage little-endian in the first two bytes.
    void SetUsage(uint16_t usage) {
        payload_[0] = static_cast<uint8_t>(usage & 0xFF);
        payload_[1] = static_cast<uint8_t>(usage >> 8);
    }
    void Clear() { payload_.fill(0); }
    bool Send() { return sender_.WriteReport(payload_.data(), N, id_); }

private:
    uint8_t id_;
    IVHidevProxy& sender_;
    std::array<uint8_t, N> payload_{};
};
