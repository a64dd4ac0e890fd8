#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "platform/linux/UniqueFd.h"

namespace fakes {

// A daemon that takes every connection on its socket and hangs up at once, counting them: what
// a client's reconnections look like against a driver that keeps failing.
class ClosingSocket {
public:
    // Listens at `path`, taking the name over from any socket file there.
    explicit ClosingSocket(std::string path);
    ~ClosingSocket();
    ClosingSocket(const ClosingSocket&) = delete;
    ClosingSocket& operator=(const ClosingSocket&) = delete;

    bool listening() const { return listener_.valid(); }
    std::size_t Accepted() const { return accepted_.load(); }

private:
    void Serve();

    std::string path_;
    platform::UniqueFd listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> accepted_{0};
    std::thread thread_;
};

}  // namespace fakes
