#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/UniqueFd.h"

namespace sim {

// The client side of the control socket, for vhidsim-ctl and tests.
class ControlClient {
public:
    // How long an answer may take before the simulator is taken for wedged.
    static constexpr int kAnswerTimeoutMs = 10000;

    bool Connect(const std::string& socketPath);
    // Sends one command and collects its answer lines, the status line last. Nothing when the
    // connection failed or the answer did not come in time.
    std::optional<std::vector<std::string>> Execute(const std::string& command);

private:
    platform::UniqueFd fd_;
    std::string pending_;
};

// True when an answer's last line says the command worked.
bool Succeeded(const std::vector<std::string>& answer);

}  // namespace sim
