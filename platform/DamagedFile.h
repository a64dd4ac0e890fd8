#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <system_error>

namespace platform {

// Moves a data file that cannot be read or parsed out of the way, to
// "<path>.damaged-<YYYYMMDD-HHMMSS>" (local time `now`; "-2", "-3"... when that name is taken),
// so that the defaults written in its place never replace it. A rename needs only the folder's
// write permission, so even a file the user may not read (left by a run as root) is kept, with
// its owner, mode and content. Answers the new name, or the reason it could not be moved.
struct SetAside {
    std::optional<std::string> keptAs;
    std::error_code error;
};
SetAside SetDamagedFileAside(const std::string& path, std::time_t now = std::time(nullptr));

}  // namespace platform
