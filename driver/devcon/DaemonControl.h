#pragma once

#include <chrono>
#include <string>

namespace devcon {

// Starts `folder`/`name` detached (own session, stdin from /dev/null, output appended to
// `root`/`name`.log) unless its pid file shows it running. False when it could not be
// started.
bool StartDaemon(const std::string& folder, const std::string& name, const std::string& root);
// SIGTERM to the running daemon and a wait for its end; SIGKILL after `patience`. True when
// none runs afterwards (also when none ran).
bool StopDaemon(const std::string& name, const std::string& root,
                std::chrono::milliseconds patience);

// Whether the virtual device's vendor collection (the hidraw node of the uhid device
// "vhidev", 0xDEED:0xFEED) is there.
bool VirtualDevicePresent(const std::string& sysRoot = "/sys");

}  // namespace devcon
