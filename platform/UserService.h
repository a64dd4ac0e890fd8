#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The user's systemd service that starts the program hidden with the graphical session and
// whenever its keyboard is plugged in ("vhidkey.service", which the package installs for every
// user and which each user enables for themselves). The program ends when its keyboard goes
// away; the service is wanted by "vhidkey-keyboard.target", which the keyboard's control
// interface wants in each user manager, so it starts again when the keyboard comes back.

// Runs a command (argv, no shell) and answers its exit status, -1 when it did not run.
using CommandRunner = std::function<int(const std::vector<std::string>& argv)>;

// The user's service manager answers on its private socket in $XDG_RUNTIME_DIR.
bool UserManagerRunning();

// The service's link in the user's configuration (ConfigHome() + "/systemd/user"), as
// `systemctl --user enable` makes it.
bool UserServiceEnabled();

// `systemctl --user enable` or `disable` of the service through `run`. False (traced) when
// systemctl does not succeed.
bool SetUserService(bool enabled, const CommandRunner& run);

}  // namespace platform
