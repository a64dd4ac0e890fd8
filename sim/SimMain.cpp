// vhidsim: the simulated keyboard, virtual device and filter driver in one folder.
//   vhidsim --root DIR --config CONFIG.XML [--firmware MAJOR.MINOR] [--extra-interfaces]
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/ProgramDir.h"
#include "sim/ControlCommands.h"
#include "sim/KeyboardConfig.h"
#include "sim/Simulator.h"

namespace {

constexpr const char* kUsage =
    "usage: vhidsim [--root DIR] [--config CONFIG.XML] [--firmware MAJOR.MINOR] "
    "[--extra-interfaces]\n";

struct Arguments {
    // Defaults apply to any option not given; "config.xml" is relative to the working directory.
    std::string root = platform::VhidRoot();
    std::string config = "config.xml";
    std::string firmware = "1.0";
    bool extraInterfaces = false;
};

bool ParseArguments(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // An option that needs a value but comes last falls through to the error branch, so a
        // trailing "--root" prints the usage.
        const bool hasValue = i + 1 < argc;
        if (option == "--root" && hasValue) {
            arguments.root = argv[++i];
        } else if (option == "--config" && hasValue) {
            arguments.config = argv[++i];
        } else if (option == "--firmware" && hasValue) {
            arguments.firmware = argv[++i];
        } else if (option == "--extra-interfaces") {
            arguments.extraInterfaces = true;
        } else {
            // Any unknown or positional argument fails the whole parse.
            return false;
        }
    }
    return true;
}

// Blocked in every thread (they inherit the mask), so that the loop reads them in order.
int StopSignalFd() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Non-blocking, so reading it never stalls the loop, and close-on-exec keeps it out of any
    // child process.
    return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!ParseArguments(argc, argv, arguments)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto firmware = sim::ParseFirmwareVersion(arguments.firmware);
    const auto keyboard = sim::LoadKeyboardIdentity(arguments.config);
    // Both inputs are checked before anything is created: exit status 2 means bad arguments or
    // configuration, and 1 means the simulator could not start.
    if (!firmware || !keyboard) {
        // When the firmware text is valid, the failure lies with the configuration, which covers
        // both an unreadable file and one with no usb element.
        std::fprintf(stderr, "vhidsim: %s\n",
                     firmware ? "no usb element in the configuration" : "bad firmware version");
        return 2;
    }
    // Writing to a socket whose peer has gone then returns an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    // Called before the simulator is built or started, so any thread it creates inherits the
    // blocked mask that the signalfd depends on.
    const int signalFd = StopSignalFd();
    sim::Simulator simulator({arguments.root, *keyboard, *firmware, arguments.extraInterfaces});
    if (signalFd < 0 || !simulator.Start()) {
        return 1;
    }
    simulator.StopWhenReadable(signalFd);
    simulator.Run();
    return 0;
}
