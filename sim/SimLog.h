#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Json.h"

namespace sim {

// What the simulated hardware saw and did, one channel per kind of record. Every record gets
// a sequence number (shared by all channels, so a reader can ask for "everything after N")
// and a time stamp in milliseconds since the simulator started. Written from the loop thread
// and the device threads.
enum class Channel {
    kKeyboard,  // reports the keyboard received, and its answers
    kVirtual,   // input the virtual device produced
    kSystem,    // keys that reached the system directly (not withheld by the filter)
    kFilter,    // the filter driver's requests, key reports and withheld keys
};
constexpr std::size_t kChannelCount = 4;

std::optional<Channel> ChannelByName(std::string_view name);

class SimLog {
public:
    // Old records are dropped past this many, or this many bytes, per channel, so a long run
    // (or a flood of large refused reports) stays small and one channel's records always fit
    // in one answer of the control socket.
    static constexpr std::size_t kMaxRecords = 8192;
    static constexpr std::size_t kMaxBytes = 256 * 1024;

    SimLog();
    void Add(Channel channel, const JsonObject& fields);
    // JSON lines of the records with a sequence number above `afterSeq`, oldest first.
    std::vector<std::string> Read(Channel channel, uint64_t afterSeq) const;

private:
    struct Record {
        uint64_t seq;
        std::string line;
    };
    mutable std::mutex mutex_;
    const std::chrono::steady_clock::time_point start_;
    uint64_t lastSeq_ = 0;
    std::array<std::deque<Record>, kChannelCount> records_;
    std::array<std::size_t, kChannelCount> bytes_{};
};

}  // namespace sim
