/*
 * Finds the first listed HID collection whose vendor, product, usage page and usage all equal
 * fixed constants. It opens each interface in turn and hands the first one that passes
 * IsVirtualCollection to the caller. Each candidate that fails is closed when its handle goes out
 * of scope.
 */
#include <cerrno>

#include "hid/HidDiscovery.h"
#include "platform/Trace.h"

namespace {

constexpr uint16_t kVirtualVendorId = 0xDEED;
constexpr uint16_t kVirtualProductId = 0xFEED;
constexpr uint16_t kVirtualUsagePage = 0xFF00;
constexpr uint16_t kVirtualUsage = 0x01;

constexpr uint32_t kReadWriteShared =
    platform::kGenericRead | platform::kGenericWrite | platform::kShareRead | platform::kShareWrite;

// Checks attributes before capabilities, so a device with the wrong identity is never asked for
// its capabilities.
bool IsVirtualCollection(platform::IHidHandle& handle) {
    platform::HidAttributes attributes;
    if (!handle.GetAttributes(attributes)) {
        platform::Trace("Error: HidD_GetAttributes failed \n");
        return false;
    }
    platform::Trace("Device Attributes - PID: 0x%x, VID: 0x%x \n", attributes.productId,
                    attributes.vendorId);
    // Both vendor and product must match; either one alone fails.
    if (attributes.vendorId != kVirtualVendorId || attributes.productId != kVirtualProductId) {
        platform::Trace("Device attributes doesn't match the sample \n");
        return false;
    }
    // The platform reads and parses the report descriptor in one step; a failure there is
    // the capabilities that could not be read.
    platform::HidCaps caps;
    if (!handle.GetCaps(caps)) {
        platform::Trace("Error: HidP_GetCaps failed \n");
        return false;
    }
    // Both usage page and usage must match.
    if (caps.usagePage != kVirtualUsagePage || caps.usage != kVirtualUsage) {
        return false;
    }
    platform::Trace("Success: Found my device.. \n");
    return true;
}

std::optional<std::vector<platform::HidInterfaceEntry>> ListForVirtualDevice() {
    // Cleared first so that the traced value comes only from this listing.
    errno = 0;
    auto entries = platform::Hid().ListInterfaces();
    if (!entries) {
        platform::Trace("Error 0x%x retrieving device interface list size.\n", errno);
        return std::nullopt;
    }
    // An empty list is treated as a failure and traced, not as a search with no result.
    if (entries->empty()) {
        platform::Trace("Error: No active device interfaces found.\n Is the sample driver loaded?");
        return std::nullopt;
    }
    return entries;
}

}  // namespace

// The first collection that passes is kept and the search stops there, so no other device is
// opened once the virtual one is found.
bool FindVirtualHidDevice(std::unique_ptr<platform::IHidHandle>& handle) {
    // Cleared first so that the handle is empty on every false return.
    handle.reset();
    const auto entries = ListForVirtualDevice();
    if (!entries) {
        return false;
    }
    platform::Trace("\n....looking for our HID device (with UP=0x%04X and Usage=0x%02X)\n",
                    kVirtualUsagePage, kVirtualUsage);
    for (const platform::HidInterfaceEntry& entry : *entries) {
        // Reset for each candidate so that the warning shows the error of this open only.
        errno = 0;
        std::unique_ptr<platform::IHidHandle> candidate =
            platform::Hid().Open(entry.path, kReadWriteShared);
        if (!candidate) {
            platform::Trace("Warning: CreateFile failed: %d\n", errno);
            continue;
        }
        if (IsVirtualCollection(*candidate)) {
            handle = std::move(candidate);
            return true;
        }
    }
    return false;
}
