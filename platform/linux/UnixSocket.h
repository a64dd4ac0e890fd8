#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/UniqueFd.h"

namespace platform {

// A point in time after which a socket exchange gives up; "never" waits without limit.
class Deadline {
public:
    static Deadline After(int timeoutMs);  // negative: never
    // Milliseconds left for poll(): -1 for no limit, 0 once the time has run out.
    int RemainingMs() const;

private:
    std::optional<std::chrono::steady_clock::time_point> end_;
};

// A connected, non-blocking Unix stream socket to `path`; invalid when nobody listens there.
UniqueFd ConnectUnixSocket(const std::string& path);

// True when `path` is a socket file that nobody listens on any more (left by a crash).
bool IsStaleSocket(const std::string& path);

// Listens on `path` (which must not exist yet); invalid on failure.
UniqueFd ListenUnixSocket(const std::string& path);

// Sends all bytes on a non-blocking socket before the deadline; false when the peer is gone
// or the time ran out. Never raises SIGPIPE.
bool SendAll(int fd, const std::vector<uint8_t>& bytes, const Deadline& deadline);

// Reads one frame body (FrameCodec.h framing) before the deadline; nullopt when the peer
// closed, sent an over-long frame, or the time ran out.
std::optional<std::vector<uint8_t>> ReceiveFrame(int fd, const Deadline& deadline);

// Waits until `fd` reports `events` or the deadline passes; false on time-out or error.
bool PollFor(int fd, short events, const Deadline& deadline);

// Whether the peer of a connected Unix socket runs as this process's user or as root: what
// passes through the device and driver sockets are keystrokes.
bool PeerIsUserOrRoot(int fd);

// Whether a failed accept() says the process (or the system) is out of descriptors: the
// listener stays readable, so accepting must pause instead of spinning.
bool OutOfDescriptors(int acceptErrno);

}  // namespace platform
