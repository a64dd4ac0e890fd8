#include "app/ProfileName.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {

// A folder name has at most 255 bytes; 64 characters of four bytes each would pass the
// character count and still not fit.
constexpr std::size_t kMaxFolderNameBytes = 255;

bool IsControl(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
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
