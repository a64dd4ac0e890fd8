/*
 * Gives each test a private temporary root, exported as VHID_ROOT so the daemons spawned
 * afterwards inherit it, and records each started daemon as a name and pid pair. Start methods
 * spawn from DriverDir() and then poll until the daemon is observably serving. The destructor
 * stops whatever is still recorded and removes the root.
 */
#include "GuestDaemons.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "GuestSupport.h"
#include "driver/devcon/DaemonControl.h"

namespace guest {

Daemons::Daemons() {
    char folder[] = "/tmp/vhk-guest-XXXXXX";
    // mkdtemp replaces the X's in folder in place, so folder holds the created directory's name
    // when it succeeds.
    root_ = ::mkdtemp(folder) ? folder : "/tmp";
    ::setenv("VHID_ROOT", root_.c_str(), 1);
}

Daemons::~Daemons() {
    // Stops in reverse start order, so vhidflt, started after vhidev, goes first.
    for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
        StopProcess(it->second, SIGTERM);
    }
    std::error_code error;
    std::filesystem::remove_all(root_, error);
}

bool Daemons::StartVhidev() {
    const pid_t pid = Spawn(DriverDir() + "/vhidev", {});
    if (pid <= 0) {
        return false;
    }
    running_.emplace_back("vhidev", pid);
    // Spawned but not yet listed counts as failure; the pid stays recorded for the destructor.
    return WaitUntil([] { return devcon::VirtualDevicePresent(); });
}

bool Daemons::StartVhidflt(const std::vector<std::string>& arguments) {
    const pid_t pid = Spawn(DriverDir() + "/vhidflt", arguments);
    if (pid <= 0) {
        return false;
    }
    running_.emplace_back("vhidflt", pid);
    const std::string socket = filterSocket();
    return WaitUntil([&] { return ::access(socket.c_str(), F_OK) == 0; });
}

// Only the first entry with that name is stopped and dropped; an unknown name does nothing.
void Daemons::Kill(const std::string& daemon, int signal) {
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->first == daemon) {
            StopProcess(it->second, signal);
            running_.erase(it);
            return;
        }
    }
}

pid_t Daemons::Pid(const std::string& daemon) const {
    for (const auto& [name, pid] : running_) {
        if (name == daemon) {
            return pid;
        }
    }
    return -1;
}

std::string ConfigPath() {
    return ProgramDir() + "/config.xml";
}

}  // namespace guest
