#include "sim/ControlClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace sim {

ControlClient::~ControlClient() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool ControlClient::Connect(const std::string& socketPath) {
    sockaddr_un address{};
    if (socketPath.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd_ >= 0 &&
           connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

std::optional<std::vector<std::string>> ControlClient::Execute(const std::string& command) {
    const std::string line = command + "\n";
    if (send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        return std::nullopt;
    }
    std::vector<std::string> answer;
    while (true) {
        std::size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            answer.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            if (answer.back().rfind("{\"ok\":", 0) == 0) {
                return answer;
            }
        }
        char buffer[4096];
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

bool Succeeded(const std::vector<std::string>& answer) {
    return !answer.empty() && answer.back() == "{\"ok\":true}";
}

}  // namespace sim
