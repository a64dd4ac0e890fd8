/*
 * Builds and parses interface paths in the Windows HID form for socket HID nodes. A path is the
 * prefix, an ids part (an optional bus, vid, pid, an optional mi and an optional col), '#', the
 * escaped node name, and the suffix. InterfacePaths makes one path per collection that
 * ParseReportDescriptor finds. ParseInterfacePath reads back the node, the zero-based collection,
 * vid and pid, so a path handed out can be opened again.
 */
#include "platform/linux/HidInterfacePath.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cwctype>

#include "platform/HidReportDescriptor.h"
#include "platform/NumberText.h"

namespace platform {
namespace {

constexpr std::wstring_view kPrefix = L"\\\\?\\hid#";
constexpr std::wstring_view kSuffix = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";
constexpr uint16_t kBusUsb = 0x03;

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    // Both strings are compared through towlower, so the prefix, the keys and the suffix match in
    // any case.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

std::wstring Hex(unsigned value, int digits) {
    wchar_t text[16];
    // The value is padded with zeros to `digits` in lowercase hex, and a wider value keeps all its
    // digits: Hex(3, 2) gives "03".
    std::swprintf(text, 16, L"%0*x", digits, value);
    return text;
}

std::wstring IdsPart(const HidNodeInfo& info) {
    std::wstring ids;
    // Only a bus other than USB is named. A USB device gets "&mi_NN" when it has an interface
    // number, for example "vid_1234&pid_0001&mi_02".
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
    // The first "&col", in any case, anywhere in the ids decides the collection.
    for (std::size_t at = 0; at + 4 <= ids.size(); ++at) {
        if (!EqualsIgnoringCase(ids.substr(at, 4), L"&col")) {
            continue;
        }
        // substr stops at the end, so fewer than two characters left gives a short string, which
        // is refused.
        const std::wstring digits(ids.substr(at + 4, 2));
        if (digits.size() != 2 || !std::all_of(digits.begin(), digits.end(), iswxdigit)) {
            return std::nullopt;
        }
        const uint32_t number = ReadNumber(digits, 16).magnitude;
        // "&col01" is collection 0 and "&col03" is 2. "&col00" is malformed.
        return number > 0 ? std::optional<std::size_t>(number - 1) : std::nullopt;
    }
    return 0;
}

// The node is a name whoever made the device chose (a socket's file name). Escaped, it holds no
// '#' or '&', so no part of it can read as the identity of an interface; '%' is escaped too so
// that the escape reads back.
std::wstring EscapeNode(const std::string& node) {
    std::wstring escaped;
    for (const wchar_t c : pugi::as_wide(node)) {
        // Each of the three characters becomes '%' and its two hex digits, so the escaped node
        // never holds a separator.
        if (c == L'%' || c == L'#' || c == L'&') {
            escaped += L'%' + Hex(static_cast<unsigned>(c), 2);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::optional<std::string> UnescapeNode(std::wstring_view escaped) {
    std::wstring node;
    for (std::size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] != L'%') {
            node += escaped[at];
            continue;
        }
        // A '%' without two hex digits after it makes the whole path unparseable.
        const std::wstring digits(escaped.substr(at + 1, 2));
        if (digits.size() != 2 || !std::all_of(digits.begin(), digits.end(), iswxdigit)) {
            return std::nullopt;
        }
        node += static_cast<wchar_t>(ReadNumber(digits, 16).magnitude);
        at += 2;
    }
    // The node is encoded back into UTF-8 as EscapeNode received it.
    return pugi::as_utf8(node);
}

// The four hexadecimal digits after `key` ("vid_" or "pid_") in the ids part.
std::optional<uint16_t> IdAfter(std::wstring_view ids, std::wstring_view key) {
    // The first occurrence of the key counts. Exactly four characters are taken, and what follows
    // them is not checked.
    for (std::size_t at = 0; at + key.size() + 4 <= ids.size(); ++at) {
        if (!EqualsIgnoringCase(ids.substr(at, key.size()), key)) {
            continue;
        }
        const std::wstring digits(ids.substr(at + key.size(), 4));
        if (!std::all_of(digits.begin(), digits.end(), iswxdigit)) {
            return std::nullopt;
        }
        return static_cast<uint16_t>(ReadNumber(digits, 16).magnitude);
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::wstring> InterfacePaths(const HidNodeInfo& info) {
    // A descriptor with no collections yields no paths.
    const std::size_t count = ParseReportDescriptor(info.reportDescriptor).collections.size();
    const std::wstring head = std::wstring(kPrefix) + IdsPart(info);
    const std::wstring tail = L"#" + EscapeNode(info.node) + std::wstring(kSuffix);
    std::vector<std::wstring> paths;
    for (std::size_t i = 0; i < count; ++i) {
        // Only a device with more than one collection gets "&colNN", counted from 01. A single
        // collection has none, which CollectionIndex reads back as 0.
        const std::wstring collection = count > 1 ? L"&col" + Hex(unsigned(i + 1), 2) : L"";
        paths.push_back(head + collection + tail);
    }
    return paths;
}

std::optional<NodeAddress> ParseInterfacePath(const std::wstring& path) {
    // Prefix and suffix are matched in any case. A path too short to hold both is refused.
    if (path.size() < kPrefix.size() + kSuffix.size() ||
        !EqualsIgnoringCase(std::wstring_view(path).substr(0, kPrefix.size()), kPrefix) ||
        !EqualsIgnoringCase(std::wstring_view(path).substr(path.size() - kSuffix.size()),
                            kSuffix)) {
        return std::nullopt;
    }
    const std::wstring_view inner = std::wstring_view(path).substr(
        kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
    const std::size_t hash = inner.find(L'#');
    // The first '#' ends the ids. The escaped node holds none, and an empty node is refused.
    if (hash == std::wstring_view::npos || hash + 1 == inner.size()) {
        return std::nullopt;
    }
    const std::wstring_view ids = inner.substr(0, hash);
    const std::optional<std::size_t> collection = CollectionIndex(ids);
    const std::optional<uint16_t> vendorId = IdAfter(ids, L"vid_");
    const std::optional<uint16_t> productId = IdAfter(ids, L"pid_");
    const std::optional<std::string> node = UnescapeNode(inner.substr(hash + 1));
    // All four parts must read. The bus and the interface number are not read back.
    if (!collection || !vendorId || !productId || !node) {
        return std::nullopt;
    }
    return NodeAddress{*node, *collection, *vendorId, *productId};
}

}  // namespace platform
