/*
 * Keeps a bounded in-memory list of JSON lines per channel, each line starting with a sequence
 * number shared by all channels and the milliseconds since start. Add numbers, formats and appends
 * a line under one mutex, then drops that channel's oldest lines until both caps hold. Read copies
 * the lines above a given sequence number.
 */
#include "sim/SimLog.h"

namespace sim {

std::optional<Channel> ChannelByName(std::string_view name) {
    if (name == "keyboard") {
        return Channel::kKeyboard;
    }
    if (name == "virtual") {
        return Channel::kVirtual;
    }
    if (name == "system") {
        return Channel::kSystem;
    }
    if (name == "filter") {
        return Channel::kFilter;
    }
    return std::nullopt;
}

SimLog::SimLog() : start_(std::chrono::steady_clock::now()) {}

void SimLog::Add(Channel channel, const JsonObject& fields) {
    // The time is taken before the lock, so a record that waited for the lock can carry an earlier
    // t than the record before it despite its higher seq.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start_);
    std::lock_guard lock(mutex_);
    // Numbering starts at 1, so Read with afterSeq 0 returns every line still held.
    const uint64_t seq = ++lastSeq_;
    JsonObject line;
    line.AddInt("seq", static_cast<int64_t>(seq)).AddInt("t", elapsed.count()).Append(fields);
    const auto index = static_cast<std::size_t>(channel);
    auto& records = records_[index];
    records.push_back({seq, line.str()});
    bytes_[index] += records.back().line.size();
    // Trimming touches only this channel. A single line longer than kMaxBytes is removed too,
    // which leaves the channel empty.
    while (records.size() > kMaxRecords || bytes_[index] > kMaxBytes) {
        bytes_[index] -= records.front().line.size();
        records.pop_front();
    }
}

std::vector<std::string> SimLog::Read(Channel channel, uint64_t afterSeq) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    // Lines come out oldest first, because each deque is appended in seq order.
    for (const Record& record : records_[static_cast<std::size_t>(channel)]) {
        if (record.seq > afterSeq) {
            lines.push_back(record.line);
        }
    }
    return lines;
}

}  // namespace sim
