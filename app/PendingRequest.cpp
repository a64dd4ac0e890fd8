/*
 * Collects a peer's request line through non-blocking reads and hands it over cut at its first
 * line end.
 */
#include "app/PendingRequest.h"

#include <sys/socket.h>

#include <cerrno>

PendingRequest::State PendingRequest::ReadAvailable() {
    char buffer[256];
    while (bytes_.find('\n') == std::string::npos) {
        if (bytes_.size() > kMaxRequest) {
            return State::kDropped;
        }
        const ssize_t count = ::recv(peer_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return State::kIncomplete;
        }
        if (count <= 0) {
            return State::kDropped;
        }
        bytes_.append(buffer, static_cast<std::size_t>(count));
    }
    // A line end in the last chunk can still lie past kMaxRequest: one at index 1024 passes, one
    // at 1025 is dropped.
    return bytes_.find('\n') <= kMaxRequest ? State::kComplete : State::kDropped;
}

SingleInstance::Request PendingRequest::Take() {
    bytes_.resize(bytes_.find('\n'));
    return SingleInstance::Request{std::move(peer_), std::move(bytes_)};
}
