#include "platform/linux/SysfsHidraw.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kBusUsb = 0x03;
// The kernel refuses descriptors above 4 KiB; anything far larger is not a real node.
constexpr std::size_t kMaxDescriptorBytes = 64 * 1024;

std::optional<std::string> ReadText(const fs::path& file) {
    std::ifstream stream(file);
    std::string text;
    if (!stream || !std::getline(stream, text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<unsigned long> ReadNumber(const fs::path& file, int base) {
    const std::optional<std::string> text = ReadText(file);
    if (!text) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text->c_str(), &end, base);
    return end != text->c_str() ? std::optional(value) : std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadDescriptor(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    std::istreambuf_iterator<char> it(stream), end;
    for (; it != end && bytes.size() <= kMaxDescriptorBytes; ++it) {
        bytes.push_back(static_cast<uint8_t>(*it));
    }
    return bytes.size() <= kMaxDescriptorBytes ? std::optional(bytes) : std::nullopt;
}

// HID_ID=BBBB:VVVVVVVV:PPPPPPPP in the HID device's uevent.
bool ReadHidId(const fs::path& uevent, HidNodeInfo& info) {
    std::ifstream stream(uevent);
    for (std::string line; std::getline(stream, line);) {
        unsigned bus = 0, vendor = 0, product = 0;
        if (std::sscanf(line.c_str(), "HID_ID=%x:%x:%x", &bus, &vendor, &product) == 3) {
            info.bus = static_cast<uint16_t>(bus);
            info.vendorId = static_cast<uint16_t>(vendor);
            info.productId = static_cast<uint16_t>(product);
            return true;
        }
    }
    return false;
}

// A USB HID device sits in its USB interface's folder, which sits in the USB device's.
void ReadUsbParents(const fs::path& hidDevice, HidNodeInfo& info) {
    const fs::path interface = hidDevice.parent_path();
    const fs::path device = interface.parent_path();
    const auto number = ReadNumber(interface / "bInterfaceNumber", 16);
    const auto count = ReadNumber(device / "bNumInterfaces", 10);
    if (number && count && *count > 1) {
        info.interfaceNumber = static_cast<uint8_t>(*number);
    }
    info.versionNumber = static_cast<uint16_t>(ReadNumber(device / "bcdDevice", 16).value_or(0));
}

unsigned long NodeNumber(const std::string& name) {
    return std::strtoul(name.c_str() + 6, nullptr, 10);
}

}  // namespace

bool IsHidrawName(const std::string& name) {
    return name.size() > 6 && name.size() < 16 && name.compare(0, 6, "hidraw") == 0 &&
           std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::vector<std::string>> ListHidrawNames(const HidrawRoots& roots) {
    const fs::path folder = fs::path(roots.sysRoot) / "class" / "hidraw";
    std::error_code error;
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
