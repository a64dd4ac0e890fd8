/*
 * Lists the HID interfaces whose vendor, product, interface and collection numbers pass a caller's
 * filter, and reads each match's version and top-level usage by opening it. EnumerateHidInterfaces
 * builds an IdentityFilter and lists every interface. AddIfPassing parses each path into numbers,
 * checks them with Passes, appends an entry and only then calls ReadDetails to fill in what only
 * the open device reports. A query with neither a product list nor a positive vendor returns
 * nothing before any device is touched.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "hid/HidDiscovery.h"
#include "hid/TraceValue.h"
#include "platform/Trace.h"

namespace {

// Opens for reading and writing while letting other handles read and write the same device.
constexpr uint32_t kReadWriteShared =
    platform::kGenericRead | platform::kGenericWrite | platform::kShareRead | platform::kShareWrite;

// The trace form of a GUID: the last eight bytes run together without a separator.
std::string GuidTraceText(const platform::Guid& guid) {
    // The widths are minimums, so a data1 wider than four hex digits prints in full.
    char text[64];
    int length =
        std::snprintf(text, sizeof text, "%04x-%02x-%02x-", guid.data1, guid.data2, guid.data3);
    for (uint8_t byte : guid.data4) {
        // Each byte adds two hex digits, and the running length makes every write start where the
        // last one ended.
        length += std::snprintf(text + length, sizeof text - length, "%02x", byte);
    }
    return text;
}

// The query of one enumeration: an empty product list passes every product.
struct IdentityFilter {
    int32_t vendorId;
    std::vector<int32_t> productIds;
    int32_t interfaceNumber;
    int32_t collectionNumber;
};

// -1 passes everything, 0 or more passes that number only, other negatives pass nothing.
bool NumberPasses(int32_t wanted, int32_t actual) {
    // Example: wanted -1 passes actual 3; wanted 2 fails actual -1, a path without that part;
    // wanted -2 fails every value.
    return wanted == -1 || (wanted >= 0 && actual == wanted);
}

bool Passes(const IdentityFilter& filter, const HidPathIds& ids) {
    const auto& products = filter.productIds;
    // The product list is checked first; a product not listed rejects the entry whatever its
    // vendor.
    if (!products.empty() &&
        std::find(products.begin(), products.end(), ids.productId) == products.end()) {
        return false;
    }
    // A vendor of 0 or below passes any vendor.
    if (filter.vendorId > 0 && ids.vendorId != filter.vendorId) {
        return false;
    }
    return NumberPasses(filter.interfaceNumber, ids.interfaceNumber) &&
           NumberPasses(filter.collectionNumber, ids.collectionNumber);
}

// Version, usage page and usage stay 0 for an interface that cannot be opened or read.
void ReadDetails(HidInterfaceInfo& info) {
    const std::unique_ptr<platform::IHidHandle> handle =
        platform::Hid().Open(info.path, kReadWriteShared);
    platform::Trace("open dev: %08x\n", TraceValue(handle.get()));
    if (!handle) {
        return;
    }
    platform::HidAttributes attributes;
    // The two reads are independent: failed attributes leave the version at 0, but the usage can
    // still be filled in.
    if (handle->GetAttributes(attributes)) {
        info.versionNumber = attributes.versionNumber;
    }
    platform::HidCaps caps;
    if (handle->GetCaps(caps)) {
        info.collectionUsagePage = caps.usagePage;
        info.collectionUsage = caps.usage;
    }
}

// Appended before it is opened, so an interface that refuses to open keeps its place.
void AddIfPassing(const IdentityFilter& filter, const platform::HidInterfaceEntry& entry,
                  std::vector<HidInterfaceInfo>& result) {
    // An entry without a path is traced and skipped.
    if (entry.path.empty()) {
        platform::Trace("获取接口信息失败\n");
        return;
    }
    HidPathIds ids;
    // A path the pattern does not match is skipped; a matching path without interface or
    // collection parts gives -1 for them.
    if (!ParseHidInterfacePath(entry.path.c_str(), &ids.vendorId, &ids.productId,
                               &ids.interfaceNumber, &ids.collectionNumber) ||
        !Passes(filter, ids)) {
        return;
    }
    // The reference stays valid because nothing else is appended until ReadDetails returns.
    HidInterfaceInfo& info = result.emplace_back();
    info.path = entry.path;
    info.interfaceClassGuid = entry.interfaceClassGuid;
    info.interfaceFlags = entry.interfaceFlags;
    info.vendorId = ids.vendorId;
    info.productId = ids.productId;
    ReadDetails(info);
}

}  // namespace

std::vector<HidInterfaceInfo> EnumerateHidInterfaces(int32_t vendorId, const int32_t* productIds,
                                                     int32_t productIdCount,
                                                     int32_t interfaceNumber,
                                                     int32_t collectionNumber) {
    IdentityFilter filter{vendorId, {}, interfaceNumber, collectionNumber};
    // A null list or a count of 0 or below means no product filter.
    if (productIds && productIdCount > 0) {
        filter.productIds.assign(productIds, productIds + productIdCount);
    }
    // Example: vendor 0 with no products returns empty without listing a single device.
    if (filter.productIds.empty() && vendorId <= 0) {
        return {};
    }
    const auto entries = platform::Hid().ListInterfaces();
    // A failed listing looks the same to the caller as no match.
    if (!entries) {
        return {};
    }
    platform::Trace("got classs: guid={%s}\n",
                    GuidTraceText(platform::kHidInterfaceClassGuid).c_str());
    std::vector<HidInterfaceInfo> result;
    for (std::size_t index = 0; index < entries->size(); ++index) {
        const platform::HidInterfaceEntry& entry = (*entries)[index];
        platform::Trace("enum interface: guid={%s} index=%d\n",
                        GuidTraceText(entry.interfaceClassGuid).c_str(), static_cast<int>(index));
        AddIfPassing(filter, entry, result);
    }
    return result;
}
