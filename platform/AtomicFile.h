#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so a crash or a full disk never leaves a half-written file behind. False when any
// step fails; the old file is then untouched and the temporary file removed.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Test hook: the next writes fail once this many bytes of a file have been written
// (std::nullopt switches the fault off). Lets tests interrupt a save half-way.
void SetWriteFaultForTesting(std::optional<std::size_t> failAfterBytes);

}  // namespace platform
