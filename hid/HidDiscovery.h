#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/HidPlatform.h"

struct HidPathIds {
    int32_t vendorId = -1;
    int32_t productId = -1;
    int32_t interfaceNumber = -1;
    int32_t collectionNumber = -1;
};

struct HidInterfaceInfo {
    std::wstring path;
    platform::Guid interfaceClassGuid;
    uint32_t interfaceFlags = 0;
    int32_t vendorId = 0;
    int32_t productId = 0;
    uint16_t versionNumber = 0;
    uint16_t collectionUsagePage = 0;
    uint16_t collectionUsage = 0;
};

// Each output pointer is optional; none is written when the path does not match.
bool ParseHidInterfacePath(const wchar_t* path, int32_t* vendorId, int32_t* productId,
                           int32_t* interfaceNumber, int32_t* collectionNumber);

std::vector<HidInterfaceInfo> EnumerateHidInterfaces(int32_t vendorId, const int32_t* productIds,
                                                     int32_t productIdCount,
                                                     int32_t interfaceNumber,
                                                     int32_t collectionNumber);

class AppConfig;

// Judged against the usb identity of AppConfig.
bool MatchesConfiguredKeyboard(const wchar_t* path);
// The same rule against a given configuration.
bool MatchesKeyboardIdentity(const wchar_t* path, const AppConfig& config);

// The virtual device's collection (vendor 0xDEED, product 0xFEED, usage page 0xFF00, usage
// 0x01), opened for reading and writing; nullptr-handle and false when absent. When several
// collections pass, the first one listed is kept.
bool FindVirtualHidDevice(std::unique_ptr<platform::IHidHandle>& handle);

// Device-change registration: the receiver gets arrivals and removals of HID interface paths
// on its own thread (the Qt main window posts them; see platform/HidPlatform.h). nullptr when
// nothing can be watched; watching stops when the monitor is destroyed.
std::unique_ptr<platform::IDeviceMonitor> RegisterDeviceInterfaceNotification(
    platform::DeviceChangeCallback callback);
