#pragma once

#include <string>

namespace platform {

// The user's choice to start the program hidden with the desktop session: a desktop entry
// "vhidkey.desktop" in the user's autostart folder (ConfigHome() + "/autostart"). Off unless
// the entry is there and not switched off by the desktop ("Hidden=true",
// "X-GNOME-Autostart-enabled=false").

// The entry's path; empty when no home folder is known.
std::string AutostartEntryPath();

bool AutostartEnabled();

// The entry alone starts the program at login, or beside the user's service, which sessions
// run by the service manager leave the start to ("X-systemd-skip=true").
enum class AutostartEntry { kAlone, kBesideService };

// Writes the entry, which starts `command` with "--autostart" (hidden; quiet without the
// keyboard or beside a running instance), or removes it. False (traced with the path and the
// reason) when it cannot.
bool SetAutostart(bool enabled, const std::string& command, AutostartEntry kind);

// The entry's text for `command`, quoted as desktop entries quote their command lines.
std::string AutostartEntryText(const std::string& command, AutostartEntry kind);

// The command that starts `program`: the first file of the same name in the folders of
// `searchPath` (a colon-separated list, as $PATH) that leads to `program`, so the entry keeps
// naming the installed command; else `program` itself.
std::string CommandFor(const std::string& program, const std::string& searchPath);

// CommandFor(the running program, $PATH).
std::string RunningCommand();

}  // namespace platform
