#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Clock.h"
#include "platform/HidPlatform.h"

// Every 64-byte report written to a fake virtual device, with the time of the write.
struct RecordedWrite {
    uint64_t ms = 0;  // on the log's clock
    std::chrono::steady_clock::time_point at;
    std::vector<uint8_t> bytes;

    bool IsKeyboard() const { return bytes.size() == 64 && bytes[0] == 5 && bytes[1] == 1; }
    // Whether a keyboard report holds the usage.
    bool Holds(uint8_t usage) const { return (bytes[2 + 1 + usage / 8] >> (usage % 8)) & 1; }
    bool HoldsAnyKey() const;
};

class WriteLog {
public:
    explicit WriteLog(IClock& clock = SteadyClock()) : clock_(clock) {}

    void Add(const uint8_t* data, std::size_t length);
    std::vector<RecordedWrite> Writes() const;
    std::size_t Count() const;
    // False when fewer than `count` writes came within the (generous) limit.
    bool WaitForCount(std::size_t count,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Whether the last keyboard report holds no key (true without one).
    bool NothingHeld() const;
    // Whether any keyboard report held the usage.
    bool EverHeld(uint8_t usage) const;
    // Makes every later write fail, as a gone device does.
    void SetFailing(bool failing);
    bool failing() const;
    // While stalled, a write waits (at most its time limit) for the device to take reports
    // again, as a device that stops reading does; one that times out is not recorded.
    void SetStalled(bool stalled);
    // False when the device was still stalled after `timeoutMs`.
    bool AwaitTaking(int timeoutMs) const;
    // False when no write came to wait for a stalled device within the (generous) limit.
    bool WaitForWaitingWrite(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    IClock& clock_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::condition_variable taking_;
    std::vector<RecordedWrite> writes_;
    bool failing_ = false;
    bool stalled_ = false;
    mutable int waitingWrites_ = 0;
};

// A virtual device handle that records into a WriteLog the test keeps.
class RecordingHidHandle final : public platform::IHidHandle {
public:
    explicit RecordingHidHandle(std::shared_ptr<WriteLog> log) : log_(std::move(log)) {}
    bool GetAttributes(platform::HidAttributes&) override { return false; }
    bool GetCaps(platform::HidCaps&) override { return false; }
    int Write(const uint8_t* data, std::size_t length, int timeoutMs) override;
    bool GetFeature(uint8_t*, std::size_t) override { return false; }
    bool SetFeature(const uint8_t*, std::size_t) override { return false; }

private:
    std::shared_ptr<WriteLog> log_;
};

// Bytes of a 64-byte report: the given leading bytes, then zeros.
std::vector<uint8_t> Report(std::initializer_list<uint8_t> head);
// A keyboard report holding the given usages.
std::vector<uint8_t> KeyboardReport(std::initializer_list<uint8_t> held);
