/*
 * Records the reports written through a RecordingHidHandle and lets tests wait on them. Write
 * first checks the failing flag, then waits while the device is stalled; only a write that gets
 * through is added, stamped with the log's clock. Add and AwaitTaking wake changed_, SetStalled
 * wakes taking_, and the waits sleep on these. Every member takes the one mutex, so readers get
 * copies taken at one moment.
 */
#include "WriteLog.h"

#include <algorithm>

bool RecordedWrite::HoldsAnyKey() const {
    // Bytes 2 to 34 cover the 32 bytes of key bits, from byte 3, that Holds and KeyboardReport
    // use.
    return IsKeyboard() && std::any_of(bytes.begin() + 2, bytes.begin() + 35,
                                       [](uint8_t byte) { return byte != 0; });
}

void WriteLog::Add(const uint8_t* data, std::size_t length) {
    // The clock is read before taking the lock, and waiters are woken only after it is released.
    RecordedWrite write{clock_.NowMs(), std::chrono::steady_clock::now(),
                        std::vector<uint8_t>(data, data + length)};
    {
        std::lock_guard lock(mutex_);
        writes_.push_back(std::move(write));
    }
    changed_.notify_all();
}

std::vector<RecordedWrite> WriteLog::Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::size_t WriteLog::Count() const {
    std::lock_guard lock(mutex_);
    return writes_.size();
}

bool WriteLog::WaitForCount(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return writes_.size() >= count; });
}

bool WriteLog::NothingHeld() const {
    std::lock_guard lock(mutex_);
    const auto last = std::find_if(writes_.rbegin(), writes_.rend(),
                                   [](const RecordedWrite& write) { return write.IsKeyboard(); });
    return last == writes_.rend() || !last->HoldsAnyKey();
}

bool WriteLog::EverHeld(uint8_t usage) const {
    std::lock_guard lock(mutex_);
    return std::any_of(writes_.begin(), writes_.end(), [usage](const RecordedWrite& write) {
        return write.IsKeyboard() && write.Holds(usage);
    });
}

void WriteLog::SetFailing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
}

bool WriteLog::failing() const {
    std::lock_guard lock(mutex_);
    return failing_;
}

void WriteLog::SetStalled(bool stalled) {
    {
        std::lock_guard lock(mutex_);
        stalled_ = stalled;
    }
    taking_.notify_all();
}

bool WriteLog::AwaitTaking(int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // Counting this write and waking changed_ is what lets WaitForWaitingWrite see a write held by
    // a stalled device.
    ++waitingWrites_;
    changed_.notify_all();
    const bool taking =
        taking_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !stalled_; });
    // The count drops whether the device resumed or the time limit ran out.
    --waitingWrites_;
    return taking;
}

bool WriteLog::WaitForWaitingWrite(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return waitingWrites_ > 0; });
}

int RecordingHidHandle::Write(const uint8_t* data, std::size_t length, int timeoutMs) {
    // A failing log refuses at once without waiting, while a stalled one waits up to timeoutMs;
    // either refusal returns -1 and records nothing.
    if (log_->failing() || !log_->AwaitTaking(timeoutMs)) {
        return -1;
    }
    log_->Add(data, length);
    return static_cast<int>(length);
}

std::vector<uint8_t> Report(std::initializer_list<uint8_t> head) {
    std::vector<uint8_t> bytes(64, 0);
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

std::vector<uint8_t> KeyboardReport(std::initializer_list<uint8_t> held) {
    std::vector<uint8_t> bytes = Report({5, 1});
    for (uint8_t usage : held) {
        // Usage 0x05 sets bit 5 of byte 3; left shift 0xE1 (225) sets bit 1 of byte 3 + 28 = 31,
        // giving 0x02 there.
        bytes[3 + usage / 8] |= static_cast<uint8_t>(1u << (usage % 8));
    }
    return bytes;
}
