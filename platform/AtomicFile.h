#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk, renames it over `path`
// and flushes the folder, so a crash or a full disk never leaves a half-written file behind.
// The replaced file keeps its permission bits (a new one gets 0644 less the umask); when `path`
// is a symbolic link, the file it leads to is replaced and the link stays. Temporary files that
// a crashed save of the same file left are removed first. False when any step fails; the old
// file is then untouched, the temporary file removed, and the path and the reason traced.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// As WriteFileAtomically, but an existing `path` is never replaced, not even one that another
// writer puts there during the write: that answers std::errc::file_exists. Not traced; the
// reason of any failure is answered.
std::error_code CreateFileAtomically(const std::string& path, std::string_view bytes);

// Test hook: the next writes fail once this many bytes of a file have been written
// (std::nullopt switches the fault off). Lets tests interrupt a save half-way.
void SetWriteFaultForTesting(std::optional<std::size_t> failAfterBytes);

}  // namespace platform
