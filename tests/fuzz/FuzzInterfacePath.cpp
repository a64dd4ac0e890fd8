// Interface paths built from a node and identity a device chose (a socket HID peer names its
// socket and tells its own ids), read back by the opener and the keyboard match.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/AppConfig.h"
#include "hid/HidDiscovery.h"
#include "platform/linux/HidInterfacePath.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Input: flags (bit 0 USB, bit 1 an interface number), bus u16, vendor u16, product u16,
// interface number, collection count, configured collection, then the socket's file name.
constexpr std::size_t kHeaderSize = 10;
constexpr uint16_t kBusUsb = 0x03;

uint16_t U16(const uint8_t* data) {
    return static_cast<uint16_t>(data[0] | data[1] << 8);
}

// `count` top-level keyboard collections.
std::vector<uint8_t> Descriptor(std::size_t count) {
    std::vector<uint8_t> descriptor;
    for (std::size_t i = 0; i < count; ++i) {
        descriptor.insert(descriptor.end(), {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75, 0x08, 0x95,
                                             0x01, 0x81, 0x00, 0xC0});
    }
    return descriptor;
}

// The number an "&mi_XX" or "&colXX" part reads as: only its last digit counts.
int32_t LastHexDigit(std::size_t value) {
    return static_cast<int32_t>(value & 0xF);
}

void CheckUsbPath(const std::wstring& path, const platform::HidNodeInfo& info, std::size_t index,
                  std::size_t count) {
    int32_t vendor = -2, product = -2, interface = -2, collection = -2;
    FUZZ_CHECK(ParseHidInterfacePath(path.c_str(), &vendor, &product, &interface, &collection));
    FUZZ_CHECK(vendor == info.vendorId && product == info.productId);
    FUZZ_CHECK(interface == (info.interfaceNumber ? LastHexDigit(*info.interfaceNumber) : -1));
    FUZZ_CHECK(collection == (count > 1 ? LastHexDigit(index + 1) : -1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    if (size < kHeaderSize || size - kHeaderSize > 255) {
        return 0;
    }
    platform::HidNodeInfo info;
    const bool usb = data[0] & 1;
    info.bus = usb ? kBusUsb : U16(data + 1);
    info.vendorId = U16(data + 3);
    info.productId = U16(data + 5);
    if (info.bus == kBusUsb && (data[0] & 2)) {
        info.interfaceNumber = data[7];
    }
    const std::size_t count = data[8] % 4;
    info.reportDescriptor = Descriptor(count);
    const std::string name(reinterpret_cast<const char*>(data + kHeaderSize), size - kHeaderSize);
    info.node = std::string(platform::kSocketNodePrefix) + "/run/vhid/hid/" + name;

    AppConfig config;
    config.vid = info.vendorId;
    config.pid = info.productId;
    config.interface = data[7];
    config.subdevice = data[9];

    const std::vector<std::wstring> paths = platform::InterfacePaths(info);
    FUZZ_CHECK(paths.size() == count);
    // Names that are not UTF-8 cannot come back byte for byte; everything else must.
    const bool roundTrips = pugi::as_utf8(pugi::as_wide(info.node)) == info.node;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto address = platform::ParseInterfacePath(paths[i]);
        FUZZ_CHECK(address && address->collection == i);
        FUZZ_CHECK(!roundTrips || address->node == info.node);
        if (info.bus == kBusUsb) {
            CheckUsbPath(paths[i], info, i, count);
        } else {
            // Whatever the socket is called, a device on another bus is never the keyboard.
            FUZZ_CHECK(!MatchesKeyboardIdentity(paths[i].c_str(), config));
        }
    }
    return 0;
}
