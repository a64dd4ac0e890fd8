#include "profiles/ProfileName.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {

// A folder name has at most 255 bytes; 64 characters of four bytes each would pass the
// character count and still not fit.
constexpr std::size_t kMaxFolderNameBytes = 255;

bool IsControl(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Code points UTF-8 may not carry: surrogates and what lies beyond Unicode.
bool IsNoScalarValue(wchar_t c) {
    return (c >= 0xD800 && c <= 0xDFFF) || static_cast<unsigned long>(c) > 0x10FFFF;
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == 0xA0 || c == 0x3000;
}

}  // namespace

ProfileError CheckProfileName(const std::wstring& name) {
    if (name.empty()) {
        return ProfileError::kNameEmpty;
    }
    if (name.size() > kMaxProfileNameLength || pugi::as_utf8(name).size() > kMaxFolderNameBytes) {
        return ProfileError::kNameTooLong;
    }
    if (std::any_of(name.begin(), name.end(), IsControl)) {
        return ProfileError::kNameHasControl;
    }
    if (name.find(L'/') != std::wstring::npos) {
        return ProfileError::kNameHasSlash;
    }
    // Also keeps out "." and "..", and the store's own temporary folders.
    if (name.front() == L'.') {
        return ProfileError::kNameStartsWithDot;
    }
    if (IsBlank(name.front()) || IsBlank(name.back())) {
        return ProfileError::kNameHasOuterBlank;
    }
    return ProfileError::kNone;
}

std::optional<std::wstring> ProfileNameFromBytes(const std::string& bytes) {
    // pugixml passes over bytes that are no UTF-8 and reads overlong forms; only a text that
    // encodes back to the same bytes was UTF-8.
    std::wstring name = pugi::as_wide(bytes);
    if (pugi::as_utf8(name) != bytes || std::any_of(name.begin(), name.end(), IsNoScalarValue)) {
        return std::nullopt;
    }
    return name;
}

const char* WhyNoProfileName(const std::string& bytes) {
    const std::optional<std::wstring> name = ProfileNameFromBytes(bytes);
    if (!name) {
        return "the name is no UTF-8";
    }
    const ProfileError error = CheckProfileName(*name);
    return error == ProfileError::kNone ? nullptr : ProfileErrorText(error);
}
