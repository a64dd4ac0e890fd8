/*
 * Process and input helpers for the guest tests. Spawn, SpawnPipeline and RunToEnd share one
 * posix_spawn wrapper, and StopProcess and RunToEnd reap with waitpid. EventReader opens the event
 * nodes matched by name through sysfs, sets their clock to CLOCK_MONOTONIC, and buffers every
 * event it reads. A per-event taken_ flag makes each WaitForEvent consume a distinct event, while
 * Drain marks everything read so far as taken.
 */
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
    // An empty VHK_PROGRAM_DIR counts as unset.
    return dir && *dir ? dir : VHK_BUILD_PROGRAM_DIR;
}

std::string DriverDir() {
    return ProgramDir() + "/driver/x64";
}

namespace {

// posix_spawn of `command` (the program, then its arguments) with those file actions.
pid_t SpawnWith(const std::vector<std::string>& command,
                const posix_spawn_file_actions_t* actions) {
    // The strings are copied so that argv can hold the non-const char pointers posix_spawn takes.
    std::vector<std::string> all = command;
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does no PATH search, so command[0] must be a path to the program.
    return ::posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

}  // namespace

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return SpawnWith(command, nullptr);
}

std::vector<pid_t> SpawnPipeline(const std::vector<std::vector<std::string>>& commands) {
    std::vector<pid_t> pids;
    platform::UniqueFd input;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        int next[2] = {-1, -1};
        // Only stages with a successor get a pipe; the last stage's stdout stays inherited. For
        // three commands, two pipes are made. A failed pipe2 ends the loop with the pids gathered
        // so far.
        if (i + 1 < commands.size() && ::pipe2(next, O_CLOEXEC) != 0) {
            break;
        }
        // The parent closes its write end when this iteration ends, after the spawn, so the child
        // that got it through dup2 is the only holder and the reader sees end of file when it
        // exits.
        platform::UniqueFd output(next[1]);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (input.valid()) {
            ::posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
        }
        if (output.valid()) {
            ::posix_spawn_file_actions_adddup2(&actions, output.get(), STDOUT_FILENO);
        }
        const pid_t pid = SpawnWith(commands[i], &actions);
        ::posix_spawn_file_actions_destroy(&actions);
        // This pipe's read end becomes the next stage's stdin. Assigning it closes the previous
        // read end, which the child has already duplicated.
        input = platform::UniqueFd(next[0]);
        // Stops at the first stage that fails to spawn; the stages started before it keep running
        // and are returned.
        if (pid <= 0) {
            break;
        }
        pids.push_back(pid);
    }
    return pids;
}

int RunToEnd(const std::string& program, const std::vector<std::string>& arguments) {
    const pid_t pid = Spawn(program, arguments);
    int status = 0;
    if (pid <= 0) {
        return -1;
    }
    // Retries a wait interrupted by a signal.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int StopProcess(pid_t pid, int signal) {
    int status = 0;
    if (pid <= 0) {
        return -1;
    }
    ::kill(pid, signal);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The raw wait status, not an exit code.
    return status;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // done is always tried once before the clock is checked, so a zero limit still reports a
        // condition that already holds.
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string EventNodeName(const std::string& node) {
    // Only the node's basename is used, so "event3" and "/dev/input/event3" give the same name.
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
    // The order is by string, so "event10" sorts before "event2".
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

EventReader::EventReader(const std::string& deviceName, std::size_t nodes) {
    std::vector<std::string> paths;
    // The wait's result is not checked; if fewer nodes appear in time, whatever matches afterwards
    // is opened.
    WaitUntil([&] { return EventNodesNamed(deviceName).size() >= nodes; });
    // A HID device's input devices are made together; a moment later all are there.
    std::this_thread::sleep_for(50ms);
    paths = EventNodesNamed(deviceName);
    for (const std::string& path : paths) {
        platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        int clock = CLOCK_MONOTONIC;
        // A monotonic event clock lets event times be compared with
        // clock_gettime(CLOCK_MONOTONIC). A node that fails to open or refuses the clock is left
        // out.
        if (fd.valid() && ::ioctl(fd.get(), EVIOCSCLOCKID, &clock) == 0) {
            fds_.push_back(std::move(fd));
        }
    }
}

bool EventReader::ReadSome(int timeoutMs) {
    std::vector<pollfd> entries;
    for (const auto& fd : fds_) {
        entries.push_back({fd.get(), POLLIN, 0});
    }
    // False on timeout or on a poll error.
    if (::poll(entries.data(), entries.size(), timeoutMs) <= 0) {
        return false;
    }
    for (const pollfd& entry : entries) {
        input_event event{};
        // The nodes are non-blocking, so each is read until it has no more whole events.
        while (::read(entry.fd, &event, sizeof event) == sizeof event) {
            events_.push_back(event);
        }
    }
    return true;
}

std::optional<input_event> EventReader::WaitForEvent(uint16_t type, uint16_t code, int32_t value,
                                                     std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Events read since the last call get taken_ set to false.
        taken_.resize(events_.size());
        for (std::size_t i = 0; i < events_.size(); ++i) {
            const input_event& event = events_[i];
            // Returns the earliest untaken match, and marks it so that the next wait for the same
            // event needs a newer one.
            if (!taken_[i] && event.type == type && event.code == code && event.value == value) {
                taken_[i] = true;
                return event;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        // The result is not needed: the loop rescans, and it exits on the deadline.
        ReadSome(static_cast<int>(left.count()));
    }
}

std::vector<input_event> EventReader::Drain(std::chrono::milliseconds quiet) {
    const std::size_t before = events_.size();
    // Keeps reading until one quiet period passes with nothing ready.
    while (ReadSome(static_cast<int>(quiet.count()))) {
    }
    // Everything read so far, drained or older, becomes unavailable to later waits.
    taken_.assign(events_.size(), true);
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
            // Key k is bit k%8 of byte k/8; KEY_A (30) is byte 3, bit 6.
            if (bits[key / 8] & (1 << (key % 8))) {
                held.push_back(key);
            }
        }
    }
    return held;
}

}  // namespace guest
