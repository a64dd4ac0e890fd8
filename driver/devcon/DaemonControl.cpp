#include "driver/devcon/DaemonControl.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "driver/core/DaemonProcess.h"

namespace devcon {
namespace fs = std::filesystem;

bool StartDaemon(const std::string& folder, const std::string& name, const std::string& root) {
    if (drivercore::LivePid(drivercore::PidFilePath(root, name))) {
        return true;
    }
    const std::string program = folder + "/" + name;
    const std::string log = root + "/" + name + ".log";
    if (::access(program.c_str(), X_OK) != 0) {
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        ::setsid();
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0640);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) {
            ::_exit(127);
        }
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return true;
}

bool StopDaemon(const std::string& name, const std::string& root,
                std::chrono::milliseconds patience) {
    const std::string pidFile = drivercore::PidFilePath(root, name);
    const auto pid = drivercore::LivePid(pidFile);
    if (!pid) {
        return true;
    }
    ::kill(*pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + patience;
    while (drivercore::LivePid(pidFile)) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(*pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return !drivercore::LivePid(pidFile);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool VirtualDevicePresent(const std::string& sysRoot) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sysRoot + "/class/hidraw", error)) {
        std::ifstream uevent(entry.path() / "device" / "uevent");
        bool ids = false;
        bool name = false;
        for (std::string line; std::getline(uevent, line);) {
            ids |= line == "HID_ID=0003:0000DEED:0000FEED";
            name |= line == "HID_NAME=vhidev";
        }
        if (ids && name) {
            return true;
        }
    }
    return false;
}

}  // namespace devcon
