#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sim {

// The client side of the control socket, for vhidsim-ctl and tests.
class ControlClient {
public:
    ControlClient() = default;
    ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    bool Connect(const std::string& socketPath);
    // Sends one command and collects its answer lines, the status line last. Nothing when the
    // connection failed.
    std::optional<std::vector<std::string>> Execute(const std::string& command);

private:
    int fd_ = -1;
    std::string pending_;
};

// True when an answer's last line says the command worked.
bool Succeeded(const std::vector<std::string>& answer);

}  // namespace sim
