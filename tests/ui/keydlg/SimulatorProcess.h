#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/ControlClient.h"

// One key event the virtual device showed the system: "A+" for a press of A, "A-" for its
// release (the simulator's name of the usage).
struct VirtualKey {
    std::string text;
    uint64_t t = 0;  // the simulator's milliseconds
};

// vhidsim running as its own process in a fresh folder, with VHID_ROOT pointing there; the
// control socket drives it. Stopped (SIGTERM) and its folder removed on destruction.
class SimulatorProcess {
public:
    SimulatorProcess(const std::string& simulatorPath, const std::string& configPath);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    bool Started() const { return started_; }
    const std::string& Root() const { return root_; }

    // "press A", "release C", ...; true when the simulator says it worked.
    bool Command(const std::string& command);
    // The data lines of a command.
    std::vector<std::string> Lines(const std::string& command);
    // What the virtual device showed after the sequence number `after`.
    std::vector<VirtualKey> VirtualKeys(uint64_t after = 0);
    // The highest sequence number of every channel so far.
    uint64_t LastSeq();
    // The keys the filter driver withholds now, as their simulator names.
    std::vector<std::string> Diverted();

private:
    std::string root_;
    pid_t pid_ = -1;
    bool started_ = false;
    sim::ControlClient control_;
};

// The texts of the keys, in order.
std::vector<std::string> Texts(const std::vector<VirtualKey>& keys);
// The keys still held at the end of the sequence.
std::vector<std::string> StillHeld(const std::vector<VirtualKey>& keys);
