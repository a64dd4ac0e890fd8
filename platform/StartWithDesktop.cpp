/*
 * Joins the user's service and the autostart entry into one on/off choice. Turning it on tries the
 * service only where a service manager answers and writes the entry to match. Turning it off
 * clears both.
 */
#include "platform/StartWithDesktop.h"

#include "platform/AutostartEntry.h"

namespace platform {

bool StartWithDesktopEnabled() {
    return UserServiceEnabled() || AutostartEnabled();
}

bool SetStartWithDesktop(bool enabled, const std::string& command, const CommandRunner& run) {
    if (enabled) {
        const bool service = UserManagerRunning() && SetUserService(true, run);
        return SetAutostart(true, command,
                            service ? AutostartEntry::kBesideService : AutostartEntry::kAlone);
    }
    // systemctl runs only when the service's link is there, so a user who never enabled it runs no
    // command.
    const bool serviceOff = !UserServiceEnabled() || SetUserService(false, run);
    // The entry is removed even when disabling the service failed, and the answer is then false.
    return SetAutostart(false, command, AutostartEntry::kAlone) && serviceOff;
}

}  // namespace platform
