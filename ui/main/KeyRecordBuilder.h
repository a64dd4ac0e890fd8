#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "keymap/KeyRecord.h"

class AppConfig;
class MacroLibrary;

// The record of a key after the key function dialog ended with OK: what the library's chosen
// kind of function (its `type`) and the selection of that kind make the key do. Nothing when the
// key would do nothing with it (see FindChoiceProblem): no selected group or one without steps,
// no captured single key, an index outside the configuration's lists, a combination without
// keys, an unknown kind.
std::optional<KeyRecord> BuildKeyRecord(const MacroLibrary& library, const AppConfig& config,
                                        uint32_t code, const std::wstring& keyName);
