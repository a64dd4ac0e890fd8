/*
 * Runs a listener thread that accepts each connection on a Unix socket, counts it and closes it at
 * once. The destructor sets stopping_ and joins the thread.
 */
#include "fakes/ClosingSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/linux/UnixSocket.h"

namespace fakes {

ClosingSocket::ClosingSocket(std::string path) : path_(std::move(path)) {
    ::unlink(path_.c_str());
    listener_ = platform::ListenUnixSocket(path_);
    if (listener_.valid()) {
        thread_ = std::thread(&ClosingSocket::Serve, this);
    }
}

ClosingSocket::~ClosingSocket() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    ::unlink(path_.c_str());
}

void ClosingSocket::Serve() {
    while (!stopping_) {
        pollfd entry{listener_.get(), POLLIN, 0};
        // The 20 ms poll limit makes the loop notice stopping_ within about 20 ms; timeouts and
        // poll errors just go round again.
        if (::poll(&entry, 1, 20) <= 0) {
            continue;
        }
        const int client = ::accept(listener_.get(), nullptr, nullptr);
        if (client >= 0) {
            ++accepted_;
            ::close(client);
        }
    }
}

}  // namespace fakes
