#pragma once

#include <string>

#include "platform/UserService.h"

namespace platform {

// "Start with the desktop": the user's service where the user has a service manager (started
// with the graphical session and whenever the keyboard is plugged in), and always the autostart
// entry (with --autostart, so a session without the keyboard shows no message). Beside the
// service the entry carries "X-systemd-skip=true": sessions that the service manager runs
// leave it to the service, and desktops that never start graphical-session.target still start
// the program at login. Where no service manager answers, the entry alone does it.

// On while the service is enabled or the entry is on.
bool StartWithDesktopEnabled();

// Turns both on (the service only where a service manager runs; `command` is the program's
// command for the entry) or both off. False when the choice did not take: the entry could not
// be written or removed, or the service stays enabled.
bool SetStartWithDesktop(bool enabled, const std::string& command, const CommandRunner& run);

}  // namespace platform
