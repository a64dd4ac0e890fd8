#include "platform/linux/HidInterfacePath.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cwctype>

#include "platform/HidReportDescriptor.h"

namespace platform {
namespace {

constexpr std::wstring_view kPrefix = L"\\\\?\\hid#";
constexpr std::wstring_view kSuffix = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";
constexpr uint16_t kBusUsb = 0x03;

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

std::wstring Hex(unsigned value, int digits) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%0*x", digits, value);
    return text;
}

std::wstring IdsPart(const HidNodeInfo& info) {
    std::wstring ids;
    if (info.bus != kBusUsb) {
        ids += L"bus_" + Hex(info.bus, 4) + L"&";
    }
    ids += L"vid_" + Hex(info.vendorId, 4) + L"&pid_" + Hex(info.productId, 4);
    if (info.bus == kBusUsb && info.interfaceNumber) {
        ids += L"&mi_" + Hex(*info.interfaceNumber, 2);
    }
    return ids;
}

// The zero-based collection that "&colCC" names (CC counts from 01); 0 when the ids carry no
// collection, nullopt when they carry a malformed one.
std::optional<std::size_t> CollectionIndex(std::wstring_view ids) {
    for (std::size_t at = 0; at + 4 <= ids.size(); ++at) {
        if (!EqualsIgnoringCase(ids.substr(at, 4), L"&col")) {
            continue;
        }
        const std::wstring digits(ids.substr(at + 4, 2));
        if (digits.size() != 2 || !std::all_of(digits.begin(), digits.end(), iswxdigit)) {
            return std::nullopt;
        }
        const long number = std::wcstol(digits.c_str(), nullptr, 16);
        return number > 0 ? std::optional<std::size_t>(number - 1) : std::nullopt;
    }
    return 0;
}

}  // namespace

std::vector<std::wstring> InterfacePaths(const HidNodeInfo& info) {
    const std::size_t count = ParseReportDescriptor(info.reportDescriptor).collections.size();
    const std::wstring head = std::wstring(kPrefix) + IdsPart(info);
    const std::wstring tail = L"#" + pugi::as_wide(info.node) + std::wstring(kSuffix);
    std::vector<std::wstring> paths;
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring collection = count > 1 ? L"&col" + Hex(unsigned(i + 1), 2) : L"";
        paths.push_back(head + collection + tail);
    }
    return paths;
}

std::optional<NodeAddress> ParseInterfacePath(const std::wstring& path) {
    if (path.size() < kPrefix.size() + kSuffix.size() ||
        !EqualsIgnoringCase(std::wstring_view(path).substr(0, kPrefix.size()), kPrefix) ||
        !EqualsIgnoringCase(std::wstring_view(path).substr(path.size() - kSuffix.size()),
                            kSuffix)) {
        return std::nullopt;
    }
    // The ids part holds no '#'; the node (a file path) may, so it runs up to the suffix.
    const std::wstring_view inner = std::wstring_view(path).substr(
        kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
    const std::size_t hash = inner.find(L'#');
    if (hash == std::wstring_view::npos || hash + 1 == inner.size()) {
        return std::nullopt;
    }
    const std::optional<std::size_t> collection = CollectionIndex(inner.substr(0, hash));
    if (!collection) {
        return std::nullopt;
    }
    return NodeAddress{pugi::as_utf8(std::wstring(inner.substr(hash + 1))), *collection};
}

}  // namespace platform
