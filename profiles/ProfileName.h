#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "profiles/ProfileError.h"

// A profile's name is the name of its folder, so it must stay one plain folder name on every
// machine the folder is copied to.
constexpr std::size_t kMaxProfileNameLength = 64;

// kNone when `name` may name a profile; otherwise the first rule it breaks.
ProfileError CheckProfileName(const std::wstring& name);

// The name that `bytes` (a folder name, an argument, a name in a file) spell in UTF-8;
// std::nullopt when they are no UTF-8. Such bytes cannot be shown or typed back, and reading
// past the bad bytes would give the name of another folder.
std::optional<std::wstring> ProfileNameFromBytes(const std::string& bytes);
// Why `bytes` cannot name a profile, for a trace; nullptr when they can.
const char* WhyNoProfileName(const std::string& bytes);
