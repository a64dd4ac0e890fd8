// guest_gadget_keyboard: what the installed-package test in the stock Debian guest cannot do
// from a shell script.
//
//   guest_gadget_keyboard keyboard VID PID COMMANDS REPORTS
//       Plugs a USB gadget keyboard with that identity (hex) and serves it until "quit": each
//       line written to the FIFO COMMANDS is "tap USAGE", "press USAGE" (hex, the boot keyboard
//       interface), "release" (every key), "unplug", "plug" or "quit"; every report the host
//       sends to the control interface is appended to REPORTS as one line of hex bytes. Prints
//       "plugged" each time the host has the keyboard, "unplugged" each time it is taken away.
//   guest_gadget_keyboard connect SOCKET
//       Connects to a Unix stream socket: exit 0 when it is taken, 1 (and why) when not.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "UsbGadgetKeyboard.h"
#include "platform/linux/UniqueFd.h"

namespace {

using namespace std::chrono_literals;

int Connect(const std::string& path) {
    platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (!fd.valid() ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::printf("refused: %s\n", std::strerror(errno));
        return 1;
    }
    // The daemon checks the peer after accepting: a refused peer sees the end at once.
    pollfd entry{fd.get(), POLLIN | POLLRDHUP, 0};
    if (::poll(&entry, 1, 1000) > 0 && (entry.revents & (POLLHUP | POLLRDHUP))) {
        std::printf("refused: closed by the server\n");
        return 1;
    }
    std::printf("connected\n");
    return 0;
}

void LogReport(std::FILE* log, const std::vector<uint8_t>& report) {
    for (std::size_t i = 0; i < report.size(); ++i) {
        std::fprintf(log, i ? " %02x" : "%02x", report[i]);
    }
    std::fprintf(log, "\n");
    std::fflush(log);
}

// "plug" or "unplug": prints what became of it.
void Replug(guest::UsbGadgetKeyboard& keyboard, bool plug) {
    const std::string failure = plug ? keyboard.Plug() : keyboard.Unplug();
    if (failure.empty()) {
        std::printf("%s\n", plug ? "plugged" : "unplugged");
    } else {
        std::printf("%s failed: %s\n", plug ? "plug" : "unplug", failure.c_str());
    }
}

// One command line; false on "quit" or an unknown command.
bool RunCommand(guest::UsbGadgetKeyboard& keyboard, const std::string& line) {
    if (line == "plug" || line == "unplug") {
        Replug(keyboard, line == "plug");
        return true;
    }
    if (line == "release") {
        if (!keyboard.ReleaseKeys()) {
            std::printf("the host did not take the release\n");
        }
        return true;
    }
    unsigned usage = 0;
    const bool tap = std::sscanf(line.c_str(), "tap %x", &usage) == 1;
    if (tap || std::sscanf(line.c_str(), "press %x", &usage) == 1) {
        const auto key = static_cast<uint8_t>(usage);
        if (!(tap ? keyboard.Tap(key) : keyboard.Press(key))) {
            std::printf("the host did not take the key %02x\n", usage);
        }
        return true;
    }
    return false;
}

int Serve(guest::UsbGadgetKeyboard& keyboard, const char* commands, const char* reports) {
    // Opened for writing too, so the FIFO never reads as ended between two writers.
    platform::UniqueFd fifo(::open(commands, O_RDWR | O_NONBLOCK | O_CLOEXEC));
    std::FILE* log = std::fopen(reports, "a");
    if (!fifo.valid() || !log) {
        std::printf("cannot open %s or %s: %s\n", commands, reports, std::strerror(errno));
        return 1;
    }
    std::string pending;
    for (bool running = true; running;) {
        if (const auto report = keyboard.NextControlReport(20ms)) {
            LogReport(log, *report);
        }
        char buffer[256];
        const ssize_t got = ::read(fifo.get(), buffer, sizeof buffer);
        pending.append(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
        for (std::size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
            running = RunCommand(keyboard, pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    std::fclose(log);
    return 0;
}

int Keyboard(char** argv) {
    guest::UsbGadgetKeyboard keyboard;
    const guest::GadgetIdentity identity{static_cast<uint16_t>(std::strtoul(argv[2], nullptr, 16)),
                                         static_cast<uint16_t>(std::strtoul(argv[3], nullptr, 16)),
                                         0x0100};
    std::string failure = keyboard.Build(identity);
    if (failure.empty()) {
        failure = keyboard.Plug();
    }
    if (!failure.empty()) {
        std::printf("no gadget keyboard: %s\n", failure.c_str());
        return 1;
    }
    std::printf("plugged\n");
    std::fflush(stdout);
    return Serve(keyboard, argv[4], argv[5]);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 6 && std::strcmp(argv[1], "keyboard") == 0) {
        return Keyboard(argv);
    }
    if (argc == 3 && std::strcmp(argv[1], "connect") == 0) {
        return Connect(argv[2]);
    }
    std::fprintf(stderr, "usage: %s keyboard VID PID COMMANDS REPORTS | connect SOCKET\n", argv[0]);
    return 2;
}
