/*
 * Supplies the helpers the simulator tests share: a temporary folder, a polling wait, a simulator
 * run on its own thread with VHID_ROOT set to its folder, and a way to read its control answers.
 * RunningSimulator uses its folder, which is declared first, then starts the simulator, connects
 * the control client and runs the loop on a thread; the destructor stops the loop before joining
 * it. Lines removes the trailing status line from Control's answer, and AnyLineHas searches those
 * lines for fragments.
 */
#include "SimFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace sim::testing {

TempFolder::TempFolder() {
    char pattern[] = "/tmp/vhidsim-test.XXXXXX";
    // mkdtemp fills in the XXXXXX of `pattern` in place; if it fails, path_ is left empty.
    path_ = mkdtemp(pattern) ? pattern : "";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Same identity as the usb entry in SimProcessTest's config and as SimKeyboardTest's kVendor and
// kProduct.
KeyboardIdentity ShippedKeyboard() {
    return {0x1A2C, 0x0E24, 1, 2};
}

// The condition is checked before any sleep, so one that already holds returns at once; after that
// it is polled every 5 ms until the deadline has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

RunningSimulator::RunningSimulator(SimulatorOptions options) {
    options.root = folder_.path();
    // A zero vendorId is taken to mean no keyboard was chosen, so the shipped one is used.
    if (options.keyboard.vendorId == 0) {
        options.keyboard = ShippedKeyboard();
    }
    // Set before the simulator exists, so the program's own layers in this process look for
    // devices in this folder.
    setenv("VHID_ROOT", folder_.path().c_str(), 1);
    simulator_ = std::make_unique<Simulator>(options);
    started_ = simulator_->Start() &&
               control_.Connect(folder_.path() + "/" + Simulator::kControlSocketName);
    // The thread is started even if Start or Connect failed, so the destructor always has a thread
    // to join.
    thread_ = std::thread([this] { simulator_->Run(); });
}

RunningSimulator::~RunningSimulator() {
    // Stop must come first so that Run returns; otherwise join would wait forever.
    simulator_->Stop();
    thread_.join();
    simulator_.reset();
}

std::string RunningSimulator::HidSocket(const std::string& name) const {
    return folder_.path() + "/hid/" + name;
}

std::vector<std::string> RunningSimulator::Control(const std::string& command) {
    // A command with no answer gives an empty vector, which Succeeded then reports as failure.
    return control_.Execute(command).value_or(std::vector<std::string>{});
}

std::vector<std::string> RunningSimulator::Lines(const std::string& command) {
    std::vector<std::string> answer = Control(command);
    if (!Succeeded(answer)) {
        return {};
    }
    // Removes the status line, which Control's answer puts last.
    answer.pop_back();
    return answer;
}

// With no fragments, any line matches; with no lines, the result is false.
bool AnyLineHas(const std::vector<std::string>& lines, const std::vector<std::string>& fragments) {
    for (const std::string& line : lines) {
        bool all = true;
        for (const std::string& fragment : fragments) {
            all = all && line.find(fragment) != std::string::npos;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

}  // namespace sim::testing
