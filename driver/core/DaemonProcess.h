#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/linux/UniqueFd.h"

// What the two driver daemons and the device console tool agree on about a daemon's life.
namespace drivercore {

// $VHID_ROOT, else /run/vhid: the folder of the filter socket and the daemons' pid files.
std::string VhidRoot();
// Creates the folder (mode 0755) when it is missing; false when it cannot be had.
bool MakeVhidRoot(const std::string& root);

// "<root>/<daemon>.pid": holds the daemon's pid, locked (flock) for the daemon's life, so a
// pid in a file nobody locks is stale.
std::string PidFilePath(const std::string& root, const std::string& daemon);
// Locks the pid file and writes our pid into it; an invalid fd when another live daemon holds
// it (or the file cannot be made).
platform::UniqueFd ClaimPidFile(const std::string& path);
// The pid of the live daemon that holds the file, nullopt when none does.
std::optional<pid_t> LivePid(const std::string& path);

// Lets the daemon run the moment it is woken, ahead of every ordinary thread (SCHED_FIFO at
// the lowest real-time priority). For vhidev: the program's thread that writes a key to it
// carries on with its next request after the write, and at the default policy the scheduler
// lets it, so the key waits. The daemon's work per wake-up is one bounded read and write. Traced
// and false where it is refused (not root); the daemon then runs as it is. True at once when
// the process already runs real-time (its service's setting).
bool RunAtRealTimePriority(const char* daemon);

// Blocks SIGTERM, SIGINT and SIGHUP and gives a signalfd that becomes readable when one comes.
platform::UniqueFd StopSignals();

}  // namespace drivercore
