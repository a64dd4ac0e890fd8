/*
 * Starts the simulator in a new temporary root, connects the control client to its control socket,
 * and turns control answers into strings and key events for tests. Command and Lines send one
 * command each; VirtualKeys, LastSeq and Diverted parse the data lines with Field. Taking LastSeq
 * before an action lets VirtualKeys return only what followed it.
 */
#include "SimulatorProcess.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

extern char** environ;

namespace {

// Reads one field of a line: a quoted value from group 2, or a bare one up to a comma or brace
// from group 3, so "seq":12, gives "12"; a missing field gives an empty string.
std::string Field(const std::string& line, const std::string& name) {
    const std::regex pattern("\"" + name + "\":(\"([^\"]*)\"|([^,}]*))");
    std::smatch match;
    if (!std::regex_search(line, match, pattern)) {
        return {};
    }
    return match[2].matched ? match[2].str() : match[3].str();
}

}  // namespace

SimulatorProcess::SimulatorProcess(const std::string& simulatorPath,
                                   const std::string& configPath) {
    char pattern[] = "/tmp/vhk-keyassign-XXXXXX";
    if (!::mkdtemp(pattern)) {
        return;
    }
    root_ = pattern;
    ::setenv("VHID_ROOT", root_.c_str(), 1);
    std::vector<std::string> arguments{simulatorPath, "--root", root_, "--config", configPath};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        return;
    }
    // Generous: the simulator creates its sockets at once.
    for (int attempt = 0; attempt < 1000 && !started_; ++attempt) {
        // Up to 1000 tries 10 ms apart, about ten seconds, until the control socket accepts.
        started_ = control_.Connect(root_ + "/control");
        if (!started_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

SimulatorProcess::~SimulatorProcess() {
    // Terminate and reap the child before its folder is removed.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!root_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

bool SimulatorProcess::Command(const std::string& command) {
    const auto answer = control_.Execute(command);
    return answer && sim::Succeeded(*answer);
}

std::vector<std::string> SimulatorProcess::Lines(const std::string& command) {
    auto answer = control_.Execute(command);
    if (!answer || !sim::Succeeded(*answer)) {
        return {};
    }
    // The last line of a successful answer is dropped, leaving the data lines.
    answer->pop_back();
    return *answer;
}

std::vector<VirtualKey> SimulatorProcess::VirtualKeys(uint64_t after) {
    std::vector<VirtualKey> keys;
    for (const std::string& line : Lines("read virtual " + std::to_string(after))) {
        const std::string kind = Field(line, "kind");
        if (kind != "key" && kind != "consumer" && kind != "system") {
            continue;
        }
        const std::string name = Field(line, "name");
        // The name falls back to the usage field; the "0" prefix makes a missing t parse as 0
        // instead of throwing.
        keys.push_back({(name.empty() ? Field(line, "usage") : name) +
                            (Field(line, "down") == "true" ? "+" : "-"),
                        std::stoull("0" + Field(line, "t"))});
    }
    return keys;
}

uint64_t SimulatorProcess::LastSeq() {
    uint64_t last = 0;
    // The maximum over all four channels is a mark after which VirtualKeys reports only new
    // events.
    for (const char* channel : {"virtual", "system", "filter", "keyboard"}) {
        for (const std::string& line : Lines(std::string("read ") + channel)) {
            last = std::max<uint64_t>(last, std::stoull("0" + Field(line, "seq")));
        }
    }
    return last;
}

std::vector<std::string> SimulatorProcess::Diverted() {
    std::vector<std::string> keys;
    for (const std::string& line : Lines("diverted")) {
        keys.push_back(Field(line, "key"));
    }
    return keys;
}

std::vector<std::string> Texts(const std::vector<VirtualKey>& keys) {
    std::vector<std::string> texts;
    for (const auto& key : keys) {
        texts.push_back(key.text);
    }
    return texts;
}

std::vector<std::string> StillHeld(const std::vector<VirtualKey>& keys) {
    std::vector<std::string> held;
    for (const auto& key : keys) {
        // A release erases every held entry of that name, so two presses of A and one release
        // leave A not held.
        const std::string name = key.text.substr(0, key.text.size() - 1);
        if (key.text.back() == '+') {
            held.push_back(name);
        } else {
            std::erase(held, name);
        }
    }
    return held;
}
