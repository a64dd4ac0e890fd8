#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/ControlClient.h"
#include "sim/Simulator.h"

namespace sim::testing {

// A fresh folder of its own, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The configuration the program ships with: vendor 1a2c, product 0e24, interface 1,
// collection 2.
KeyboardIdentity ShippedKeyboard();

// Generous: these bound a wait for something that should happen at once, never a speed.
constexpr std::chrono::seconds kPatience{10};
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);

// A simulator serving a temporary folder on a thread of its own, with VHID_ROOT pointing at
// it so that the program's own layers find its devices.
class RunningSimulator {
public:
    explicit RunningSimulator(SimulatorOptions options = {});
    ~RunningSimulator();

    bool started() const { return started_; }
    const std::string& root() const { return folder_.path(); }
    std::string HidSocket(const std::string& name) const;

    // The answer lines of one control command, the status line last (empty on failure).
    std::vector<std::string> Control(const std::string& command);
    // The data lines of a successful command ("read virtual", "diverted", ...).
    std::vector<std::string> Lines(const std::string& command);

private:
    TempFolder folder_;
    std::unique_ptr<Simulator> simulator_;
    std::thread thread_;
    bool started_ = false;
    ControlClient control_;
};

// Whether some line holds every one of the fragments.
bool AnyLineHas(const std::vector<std::string>& lines, const std::vector<std::string>& fragments);

}  // namespace sim::testing
