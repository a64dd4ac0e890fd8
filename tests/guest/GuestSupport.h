#pragma once

#include <linux/input.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/UniqueFd.h"

// What the tests in the qemu guest share: the program directory with the driver daemons,
// starting and stopping them, and reading the kernel's input event nodes.
namespace guest {

using namespace std::chrono_literals;
constexpr auto kPatience = std::chrono::seconds(10);

// The program directory: $VHK_PROGRAM_DIR (the guest's copy), else the build's.
std::string ProgramDir();
std::string DriverDir();

// Starts a program with arguments; the pid, or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments);
// Starts the commands (each the program, then its arguments) as a shell pipeline, each one's
// output the next one's input; the pids of those that started, in order.
std::vector<pid_t> SpawnPipeline(const std::vector<std::vector<std::string>>& commands);
// Runs a program to its end; its exit code, or -1.
int RunToEnd(const std::string& program, const std::vector<std::string>& arguments);
// Sends the signal and waits for the end; the wait status.
int StopProcess(pid_t pid, int signal);

// Polls `done` every few milliseconds until it holds or `limit` has passed.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience);

// The event nodes (/dev/input/eventN) whose input device's name begins with `name` (hid-input
// may add the collection's kind: "... Consumer Control").
std::vector<std::string> EventNodesNamed(const std::string& name);
// Input device name of an event node ("" when unknown).
std::string EventNodeName(const std::string& node);

// Reads key and other events from a set of event nodes and remembers them all.
class EventReader {
public:
    // Opens every node whose name begins so, waiting for `nodes` of them; ok() tells.
    explicit EventReader(const std::string& deviceName, std::size_t nodes = 1);
    bool ok() const { return !fds_.empty(); }

    // Waits until an event of that type, code and value has come that no earlier WaitFor
    // took; true when it did. Events of several nodes interleave by read, not by time, so
    // each wait looks at everything read so far.
    bool WaitFor(uint16_t type, uint16_t code, int32_t value,
                 std::chrono::milliseconds limit = kPatience) {
        return WaitForEvent(type, code, value, limit).has_value();
    }
    // The same, giving the event; its time is CLOCK_MONOTONIC.
    std::optional<input_event> WaitForEvent(uint16_t type, uint16_t code, int32_t value,
                                            std::chrono::milliseconds limit = kPatience);
    // Reads for a short while and gives what came (for "nothing came" checks).
    std::vector<input_event> Drain(std::chrono::milliseconds quiet = 300ms);
    // Keys the nodes report held now.
    std::vector<uint16_t> HeldKeys() const;
    const std::vector<input_event>& events() const { return events_; }

private:
    bool ReadSome(int timeoutMs);
    std::vector<platform::UniqueFd> fds_;
    std::vector<input_event> events_;
    std::vector<bool> taken_;
};

}  // namespace guest
