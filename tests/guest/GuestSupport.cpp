#include "GuestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace guest {
namespace fs = std::filesystem;

std::string ProgramDir() {
    const char* dir = std::getenv("VHK_PROGRAM_DIR");
    return dir && *dir ? dir : VHK_BUILD_PROGRAM_DIR;
}

std::string DriverDir() {
    return ProgramDir() + "/driver/x64";
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid
                                                                                             : -1;
}

int StopProcess(pid_t pid, int signal) {
    int status = 0;
    if (pid <= 0) {
        return -1;
    }
    ::kill(pid, signal);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string EventNodeName(const std::string& node) {
    std::ifstream stream("/sys/class/input/" + fs::path(node).filename().string() + "/device/name");
    std::string name;
    std::getline(stream, name);
    return name;
}

std::vector<std::string> EventNodesNamed(const std::string& name) {
    std::vector<std::string> nodes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/class/input", error)) {
        const std::string base = entry.path().filename().string();
        if (base.rfind("event", 0) == 0 && EventNodeName(base).rfind(name, 0) == 0) {
            nodes.push_back("/dev/input/" + base);
        }
    }
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

EventReader::EventReader(const std::string& deviceName, std::size_t nodes) {
    std::vector<std::string> paths;
    WaitUntil([&] { return EventNodesNamed(deviceName).size() >= nodes; });
    // A HID device's input devices are made together; a moment later all are there.
    std::this_thread::sleep_for(50ms);
    paths = EventNodesNamed(deviceName);
    for (const std::string& path : paths) {
        platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd.valid()) {
            fds_.push_back(std::move(fd));
        }
    }
}

bool EventReader::ReadSome(int timeoutMs) {
    std::vector<pollfd> entries;
    for (const auto& fd : fds_) {
        entries.push_back({fd.get(), POLLIN, 0});
    }
    if (::poll(entries.data(), entries.size(), timeoutMs) <= 0) {
        return false;
    }
    for (const pollfd& entry : entries) {
        input_event event{};
        while (::read(entry.fd, &event, sizeof event) == sizeof event) {
            events_.push_back(event);
        }
    }
    return true;
}

bool EventReader::WaitFor(uint16_t type, uint16_t code, int32_t value,
                          std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (; seen_ < events_.size(); ++seen_) {
            const input_event& event = events_[seen_];
            if (event.type == type && event.code == code && event.value == value) {
                ++seen_;
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        ReadSome(static_cast<int>(left.count()));
    }
}

std::vector<input_event> EventReader::Drain(std::chrono::milliseconds quiet) {
    const std::size_t before = events_.size();
    while (ReadSome(static_cast<int>(quiet.count()))) {
    }
    seen_ = events_.size();
    return {events_.begin() + static_cast<std::ptrdiff_t>(before), events_.end()};
}

std::vector<uint16_t> EventReader::HeldKeys() const {
    std::vector<uint16_t> held;
    for (const auto& fd : fds_) {
        uint8_t bits[KEY_MAX / 8 + 1] = {};
        if (::ioctl(fd.get(), EVIOCGKEY(sizeof bits), bits) < 0) {
            continue;
        }
        for (uint16_t key = 0; key <= KEY_MAX; ++key) {
            if (bits[key / 8] & (1 << (key % 8))) {
                held.push_back(key);
            }
        }
    }
    return held;
}

}  // namespace guest
