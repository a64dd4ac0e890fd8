#pragma once

#include <linux/input.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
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

    // Waits until an event of that type, code and value has come; true when it did. Events
    // read on the way are kept.
    bool WaitFor(uint16_t type, uint16_t code, int32_t value,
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
    std::size_t seen_ = 0;
};

}  // namespace guest
