#pragma once

#include <string>

#include "app/SingleInstance.h"

// A request line arriving on a non-blocking connection to the first instance, read as far as it
// has come whenever the connection is readable; nothing here waits for the peer, so a peer that
// stays silent holds up nobody but itself.
class PendingRequest {
public:
    // A request is a short line; a peer that sends more without a line end is dropped.
    static constexpr std::size_t kMaxRequest = 1024;

    enum class State { kIncomplete, kComplete, kDropped };

    explicit PendingRequest(platform::UniqueFd peer) : peer_(std::move(peer)) {}

    // Reads what has arrived. kComplete: the line is there (Take() it); kDropped: the peer
    // closed or failed before its line end, or sent too much.
    State ReadAvailable();
    // The whole request, once complete.
    SingleInstance::Request Take();

    int Fd() const { return peer_.get(); }

private:
    platform::UniqueFd peer_;
    std::string bytes_;
};
