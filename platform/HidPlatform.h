#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The thin layer under HID discovery and HidDevice. The Linux implementation lists hidraw
// nodes (one entry per top-level collection) and the socket HID devices under
// $VHID_ROOT/hid; unit tests use a fake. Interface paths have the form
//   \\?\hid#vid_VVVV&pid_PPPP[&mi_II][&colCC]#<node>#{4d1e55b2-f16f-11cf-88cb-001111000030}
// where <node> is /dev/hidrawN or sock:<socket path>.

// Open-mode bits, as the callers pass them (access in the high byte, sharing in the low).
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kShareRead = 0x1u;
constexpr uint32_t kShareWrite = 0x2u;

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    bool operator==(const Guid&) const = default;
};

// {4D1E55B2-F16F-11CF-88CB-001111000030}
constexpr Guid kHidInterfaceClassGuid{
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

struct HidInterfaceEntry {
    std::wstring path;
    Guid interfaceClassGuid = kHidInterfaceClassGuid;
    uint32_t interfaceFlags = 0;
};

struct HidAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
};

// The parts of a top-level collection's capabilities the program reads. Report byte lengths
// are counted the Windows way: the largest report of the collection plus one byte for the
// report id (also when the collection uses no report ids); 0 when it has no such report.
struct HidCaps {
    uint16_t usage = 0;
    uint16_t usagePage = 0;
    uint16_t inputReportByteLength = 0;
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
};

// One open top-level collection. Closing is destruction.
class IHidHandle {
public:
    virtual ~IHidHandle() = default;

    virtual bool GetAttributes(HidAttributes& attributes) = 0;
    virtual bool GetCaps(HidCaps& caps) = 0;

    // Writes one output report (first byte the report id). Waits at most timeoutMs
    // (negative: no limit). Returns the bytes written, or -1 on failure or time-out. The
    // data is never used after return.
    virtual int Write(const uint8_t* data, std::size_t length, int timeoutMs) = 0;

    // Feature reports; the first byte is the report id. GetFeature fills `data`.
    virtual bool GetFeature(uint8_t* data, std::size_t length) = 0;
    virtual bool SetFeature(const uint8_t* data, std::size_t length) = 0;
};

class IHidPlatform {
public:
    virtual ~IHidPlatform() = default;

    // The present HID interfaces in a stable order; std::nullopt when they cannot be listed.
    virtual std::optional<std::vector<HidInterfaceEntry>> ListInterfaces() = 0;

    // Opens one interface path with the given open mode (access rights 0 opens for
    // attributes and capabilities only). nullptr when it cannot be opened.
    virtual std::unique_ptr<IHidHandle> Open(const std::wstring& path, uint32_t openMode) = 0;

    // A watcher of HID interface arrivals and removals (see IDeviceMonitor below).
    virtual std::unique_ptr<class IDeviceMonitor> CreateMonitor() = 0;
};

// Arrival and removal of HID interfaces, delivered on a background thread; the receiver
// posts them on to its own thread. A removal carries the path remembered from the arrival
// or the last listing.
enum class DeviceChange { kArrival, kRemoval };
using DeviceChangeCallback = std::function<void(DeviceChange change, const std::wstring& path)>;

class IDeviceMonitor {
public:
    virtual ~IDeviceMonitor() = default;
    // Starts watching; false when nothing could be watched. Stops on destruction.
    virtual bool Start(DeviceChangeCallback callback) = 0;
};

// The process's HID platform: the Linux one unless a test installed another.
IHidPlatform& Hid();
std::unique_ptr<IHidPlatform> CreateLinuxHidPlatform();
void SetHidPlatformForTesting(IHidPlatform* platform);  // nullptr restores the real one

}  // namespace platform
