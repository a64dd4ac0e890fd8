/*
 * Reads what the hidraw listing needs about each node directly from sysfs. ListHidrawNames walks
 * class/hidraw, keeps the names IsHidrawName accepts and sorts them by number. ReadHidrawNode
 * follows a name's device link to the HID device folder and reads three things there: bus, vendor
 * and product from uevent, the raw report descriptor, and, for USB, the interface number and
 * device version from the folders above. Both take their roots from HidrawRoots, so the same code
 * can run on a fake tree.
 */
#include "platform/linux/SysfsHidraw.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/NumberText.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kBusUsb = 0x03;
// The kernel refuses descriptors above 4 KiB; anything far larger is not a real node.
constexpr std::size_t kMaxDescriptorBytes = 64 * 1024;

// Keeps only the first line, without its newline; a missing file or an empty one gives nullopt.
std::optional<std::string> ReadText(const fs::path& file) {
    std::ifstream stream(file);
    std::string text;
    if (!stream || !std::getline(stream, text)) {
        return std::nullopt;
    }
    return text;
}

// A read whose end is 0 counts as no number, the same as a file that cannot be read.
std::optional<uint32_t> ReadFileNumber(const fs::path& file, int base) {
    const std::optional<std::string> text = ReadText(file);
    if (!text) {
        return std::nullopt;
    }
    const NumberRead read = ReadNumber(*text, base);
    return read.end != 0 ? std::optional(UnsignedValue(read)) : std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadDescriptor(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    std::istreambuf_iterator<char> it(stream), end;
    // The size is checked before each byte, so one byte past the limit is still taken: a
    // 65536-byte file is kept whole, while a 65537-byte one stops at that last byte and is refused
    // below.
    for (; it != end && bytes.size() <= kMaxDescriptorBytes; ++it) {
        bytes.push_back(static_cast<uint8_t>(*it));
    }
    return bytes.size() <= kMaxDescriptorBytes ? std::optional(bytes) : std::nullopt;
}

// HID_ID=BBBB:VVVVVVVV:PPPPPPPP in the HID device's uevent.
bool ReadHidId(const fs::path& uevent, HidNodeInfo& info) {
    std::ifstream stream(uevent);
    constexpr std::string_view kKey = "HID_ID=";
    for (std::string line; std::getline(stream, line);) {
        if (line.compare(0, kKey.size(), kKey) != 0) {
            continue;
        }
        uint32_t numbers[3] = {};
        std::string_view rest = std::string_view(line).substr(kKey.size());
        for (int i = 0; i < 3; ++i) {
            const NumberRead read = ReadNumber(rest, 16);
            // Each of the first two numbers must be followed by a colon, so
            // "0003:00001234:00005678" gives 3, 0x1234 and 0x5678. A missing colon, or a field
            // with no digits, fails the whole read.
            if (read.end == 0 || (i < 2 && rest.substr(read.end, 1) != ":")) {
                return false;
            }
            numbers[i] = UnsignedValue(read);
            // Skips the number and its colon; after the last number nothing may be left, hence the
            // clamp to the remaining size.
            rest.remove_prefix(std::min(read.end + 1, rest.size()));
        }
        info.bus = static_cast<uint16_t>(numbers[0]);
        info.vendorId = static_cast<uint16_t>(numbers[1]);
        info.productId = static_cast<uint16_t>(numbers[2]);
        return true;
    }
    return false;
}

// A USB HID device sits in its USB interface's folder, which sits in the USB device's.
void ReadUsbParents(const fs::path& hidDevice, HidNodeInfo& info) {
    const fs::path interface = hidDevice.parent_path();
    const fs::path device = interface.parent_path();
    const auto number = ReadFileNumber(interface / "bInterfaceNumber", 16);
    const auto count = ReadFileNumber(device / "bNumInterfaces", 10);
    // The interface number is set only for devices with more than one interface; otherwise it is
    // left as it was.
    if (number && count && *count > 1) {
        info.interfaceNumber = static_cast<uint8_t>(*number);
    }
    info.versionNumber =
        static_cast<uint16_t>(ReadFileNumber(device / "bcdDevice", 16).value_or(0));
}

// Skips the six letters of "hidraw"; callers pass only names IsHidrawName accepted.
unsigned long NodeNumber(const std::string& name) {
    return ParseUnsigned(std::string_view(name).substr(6), 10);
}

}  // namespace

bool IsHidrawName(const std::string& name) {
    // A length below 16 allows at most nine digits, so the number NodeNumber parses always fits in
    // 32 bits.
    return name.size() > 6 && name.size() < 16 && name.compare(0, 6, "hidraw") == 0 &&
           std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::vector<std::string>> ListHidrawNames(const HidrawRoots& roots) {
    const fs::path folder = fs::path(roots.sysRoot) / "class" / "hidraw";
    std::error_code error;
    // A folder that exists() does not confirm, even because of an error, gives an empty list
    // rather than nullopt.
    if (!fs::exists(folder, error)) {
        return std::vector<std::string>{};
    }
    std::vector<std::string> names;
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        if (std::string name = it->path().filename().string(); IsHidrawName(name)) {
            names.push_back(std::move(name));
        }
    }
    if (error) {
        return std::nullopt;
    }
    // Sorted by number, not by text, so hidraw2 comes before hidraw10.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return NodeNumber(a) < NodeNumber(b);
    });
    return names;
}

std::optional<HidNodeInfo> ReadHidrawNode(const HidrawRoots& roots, const std::string& name) {
    if (!IsHidrawName(name)) {
        return std::nullopt;
    }
    std::error_code error;
    // canonical follows the device link to the real HID device folder, so parent_path in
    // ReadUsbParents climbs the real sysfs tree rather than the class folder.
    const fs::path hidDevice =
        fs::canonical(fs::path(roots.sysRoot) / "class" / "hidraw" / name / "device", error);
    HidNodeInfo info;
    if (error || !ReadHidId(hidDevice / "uevent", info)) {
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> descriptor =
        ReadDescriptor(hidDevice / "report_descriptor");
    if (!descriptor) {
        return std::nullopt;
    }
    info.reportDescriptor = std::move(*descriptor);
    info.node = roots.devRoot + "/" + name;
    if (info.bus == kBusUsb) {
        ReadUsbParents(hidDevice, info);
    }
    return info;
}

}  // namespace platform
