#pragma once

#include <optional>
#include <string>

#include "driver/core/EventLoop.h"
#include "platform/linux/UniqueFd.h"

namespace drivercore {

// The start and end that both driver daemons share around their own work: the vhid folder
// made, the stop signals blocked, the daemon's pid file claimed, and an event loop that runs
// until SIGTERM, SIGINT or SIGHUP comes.
class DaemonLife {
public:
    // `name` names the pid file and the traces.
    explicit DaemonLife(const char* name);

    // The exit code when the daemon must not go on: 1 when it cannot have its folder or its
    // signals, 0 when another instance already runs.
    std::optional<int> refusal() const { return refusal_; }
    const std::string& root() const { return root_; }
    EventLoop& loop() { return loop_; }

    void RunUntilStopped();

private:
    std::string root_;
    platform::UniqueFd signals_;
    platform::UniqueFd pidFile_;
    std::optional<int> refusal_;
    EventLoop loop_;
};

}  // namespace drivercore
