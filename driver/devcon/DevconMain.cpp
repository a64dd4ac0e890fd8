// devcon.exe: installs and removes the driver package, as the program's driver installation
// calls it:
//
//   devcon.exe install "<package file>" root\vhidev   starts the package's daemons and returns
//                                                     once the virtual device is present
//   devcon.exe remove root\vhidev                     stops the daemons
//
// Both may be repeated: a running daemon is left running, a stopped one stays stopped.
// Exit code 0 on success; 1 with a message when the work failed; 2 for a wrong command line.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "driver/core/DaemonProcess.h"
#include "driver/devcon/DaemonControl.h"
#include "driver/devcon/DriverPackage.h"

namespace {

using namespace std::chrono_literals;
constexpr const char* kHardwareId = "root\\vhidev";
constexpr auto kDeviceWait = 10s;
constexpr auto kStopWait = 5s;

int Install(const std::string& packagePath, const std::string& root) {
    const auto package = devcon::ReadDriverPackage(packagePath);
    if (!package) {
        std::fprintf(stderr, "devcon: cannot read the package %s\n", packagePath.c_str());
        return 1;
    }
    if (!drivercore::MakeVhidRoot(root)) {
        std::fprintf(stderr, "devcon: cannot use %s\n", root.c_str());
        return 1;
    }
    for (const std::string& daemon : package->daemons) {
        if (!devcon::StartDaemon(package->folder, daemon, root)) {
            std::fprintf(stderr, "devcon: cannot start %s/%s\n", package->folder.c_str(),
                         daemon.c_str());
            return 1;
        }
    }
    const auto end = std::chrono::steady_clock::now() + kDeviceWait;
    while (!devcon::VirtualDevicePresent()) {
        if (std::chrono::steady_clock::now() > end) {
            std::fprintf(stderr,
                         "devcon: the virtual HID device did not appear within %lld s "
                         "(see %s/vhidev.log)\n",
                         static_cast<long long>(kDeviceWait.count()), root.c_str());
            return 1;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::printf("devcon: the virtual HID device is present\n");
    return 0;
}

int Remove(const std::string& root) {
    int result = 0;
    for (const std::string& daemon : devcon::kKnownDaemons) {
        if (!devcon::StopDaemon(daemon, root, kStopWait)) {
            std::fprintf(stderr, "devcon: %s did not stop\n", daemon.c_str());
            result = 1;
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = drivercore::VhidRoot();
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "install" && argc == 4 && argv[3] == std::string(kHardwareId)) {
        return Install(argv[2], root);
    }
    if (command == "remove" && argc == 3 && argv[2] == std::string(kHardwareId)) {
        return Remove(root);
    }
    std::fprintf(stderr,
                 "usage: devcon.exe install \"<package>\" root\\vhidev\n"
                 "       devcon.exe remove root\\vhidev\n");
    return 2;
}
