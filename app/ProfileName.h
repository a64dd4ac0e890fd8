#pragma once

#include <cstddef>
#include <string>

#include "app/ProfileError.h"

// A profile's name is the name of its folder, so it must stay one plain folder name on every
// machine the folder is copied to.
constexpr std::size_t kMaxProfileNameLength = 64;

// kNone when `name` may name a profile; otherwise the first rule it breaks.
ProfileError CheckProfileName(const std::wstring& name);
