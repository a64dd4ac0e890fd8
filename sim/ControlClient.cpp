/*
 * Sends one command line over a Unix socket and collects the answer lines up to the status line.
 * Bytes received after that line stay in pending_ for the next Execute. A single deadline of
 * kAnswerTimeoutMs covers the send and all the reads.
 */
#include "sim/ControlClient.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/UnixSocket.h"

namespace sim {

bool ControlClient::Connect(const std::string& socketPath) {
    fd_ = platform::ConnectUnixSocket(socketPath);
    return fd_.valid();
}

std::optional<std::vector<std::string>> ControlClient::Execute(const std::string& command) {
    const std::string line = command + "\n";
    const platform::Deadline deadline = platform::Deadline::After(kAnswerTimeoutMs);
    if (!platform::SendAll(fd_.get(), {line.begin(), line.end()}, deadline)) {
        return std::nullopt;
    }
    std::vector<std::string> answer;
    while (true) {
        std::size_t end;
        // Complete lines already buffered are used first; the first line starting with {"ok": is
        // the status line and ends the answer.
        while ((end = pending_.find('\n')) != std::string::npos) {
            answer.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            if (answer.back().rfind("{\"ok\":", 0) == 0) {
                return answer;
            }
        }
        char buffer[4096];
        // The deadline passing while waiting for data gives no answer.
        if (!platform::PollFor(fd_.get(), POLLIN, deadline)) {
            return std::nullopt;
        }
        const ssize_t got = recv(fd_.get(), buffer, sizeof buffer, 0);
        // Zero means the simulator closed the connection; EAGAIN and EINTR are retried against the
        // same deadline.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            return std::nullopt;
        }
        // The max with zero makes a retried negative result append nothing.
        pending_.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
}

// Only a status line of exactly {"ok":true} counts; one with other fields or spacing does not.
bool Succeeded(const std::vector<std::string>& answer) {
    return !answer.empty() && answer.back() == "{\"ok\":true}";
}

}  // namespace sim
