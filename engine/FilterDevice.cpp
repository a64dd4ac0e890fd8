/*
 * Keeps at most one current FilterConnection to the driver and replaces it on demand. Open and
 * Reconnect reuse a live connection or connect afresh, and a fresh one gets the diverted list and,
 * while monitoring, both start requests before it is published. mutex_ guards the short reads and
 * writes of the path, flags and connection pointer. linkMutex_ serialises connecting and sending
 * the list, so two connects never race. Every request shares readWriteCancel_, so setting it
 * cancels a wait in progress.
 */
#include "engine/FilterDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/FilterProtocol.h"
#include "platform/ProgramDir.h"

namespace {

// The Windows device name maps to the driver's socket; any other name names nothing.
std::string SocketPathOf(const std::wstring& devicePath) {
    if (devicePath != FilterDevice::kDevicePath) {
        return {};
    }
    return platform::VhidRoot() + "/" + filterproto::kSocketName;
}

}  // namespace

FilterDevice::~FilterDevice() {
    Close();
}

void FilterDevice::Open() {
    std::lock_guard link(linkMutex_);
    {
        std::lock_guard lock(mutex_);
        // Marking the device wanted lets Reconnect and the monitor's LinkDown try again later.
        path_ = kDevicePath;
        wanted_ = true;
    }
    const auto live = Connection();
    // A live connection is kept and only gets the current list again.
    if (live && live->Alive()) {
        SendList(*live);
        return;
    }
    ConnectAfresh();
}

bool FilterDevice::Reconnect() {
    std::lock_guard link(linkMutex_);
    // After Close nothing reconnects until Open is called again.
    if (!Wanted()) {
        return false;
    }
    const auto live = Connection();
    // True at once while the current connection is still alive.
    return (live && live->Alive()) || ConnectAfresh();
}

bool FilterDevice::ConnectAfresh() {
    std::wstring path;
    bool monitoring = false;
    {
        std::lock_guard lock(mutex_);
        path = path_;
        monitoring = monitoring_;
    }
    auto fresh = FilterConnection::Connect(SocketPathOf(path));
    if (!fresh) {
        return false;
    }
    // The list goes first: the driver keeps a listed key's events for this connection from the
    // moment the list arrives, so none falls between. Asking for events first would have a key
    // that is about to be listed reach both the system and the program in between: a doubled
    // keystroke.
    SendList(*fresh);
    // Start requests go only while StartMonitor has monitoring flagged, so a stopped monitor's
    // requests are not replayed.
    if (monitoring) {
        Completed(*fresh, filterproto::kStartMonitorFirst, {});
        Completed(*fresh, filterproto::kStartMonitorSecond, {});
    }
    std::shared_ptr<FilterConnection> old;
    {
        std::lock_guard lock(mutex_);
        // Published only after the set-up requests, so Call never sends on a connection the driver
        // has not set up.
        old = std::exchange(readWrite_, fresh);
    }
    if (old) {
        // The cancel ends the monitor's wait on the old connection; its next pass sees the new
        // one.
        readWriteCancel_.Set();
        old->Shutdown();
    }
    return true;
}

bool FilterDevice::SendList(FilterConnection& connection) {
    // An empty list is never sent, and SendList then reports false.
    return !divertedList_.empty() &&
           Completed(connection, filterproto::kSetDivertedKeys, divertedList_);
}

bool FilterDevice::Completed(FilterConnection& connection, uint32_t code,
                             const std::vector<uint8_t>& input) {
    const auto answer = connection.Transact(code, input.data(), static_cast<uint32_t>(input.size()),
                                            0, readWriteCancel_, {}, kControlAnswerTimeoutMs);
    return answer && answer->status == filterproto::kCompleted;
}

void FilterDevice::SetMonitoring(bool monitoring) {
    std::lock_guard lock(mutex_);
    monitoring_ = monitoring;
}

bool FilterDevice::SendDivertedKeys(const std::vector<uint8_t>& list) {
    std::lock_guard link(linkMutex_);
    // Stored even with no connection, so the next connect sends it first.
    divertedList_ = list;
    const auto connection = Connection();
    return connection && SendList(*connection);
}

void FilterDevice::Close() {
    std::shared_ptr<FilterConnection> connection;
    {
        std::lock_guard lock(mutex_);
        wanted_ = false;
        // Moved out under mutex_ so Connection returns nullptr from now on; the shutdown runs
        // outside the lock.
        connection = std::move(readWrite_);
    }
    if (connection) {
        readWriteCancel_.Set();
        connection->Shutdown();
    }
}

bool FilterDevice::IsOpen() const {
    const auto connection = Connection();
    // Open means a connection exists and its socket has not hung up.
    return connection && connection->Alive();
}

bool FilterDevice::Wanted() const {
    std::lock_guard lock(mutex_);
    return wanted_;
}

std::shared_ptr<FilterConnection> FilterDevice::Connection() const {
    std::lock_guard lock(mutex_);
    return readWrite_;
}

void FilterDevice::CancelWaits() {
    readWriteCancel_.Set();
}

std::optional<std::vector<uint8_t>> FilterDevice::Call(uint32_t code, const void* input,
                                                       uint32_t inputSize, uint32_t outputCapacity,
                                                       const std::function<bool()>& abandon,
                                                       int answerTimeoutMs) {
    const auto connection = Connection();
    if (!connection) {
        return std::nullopt;
    }
    auto answer = connection->Transact(code, static_cast<const uint8_t*>(input), inputSize,
                                       outputCapacity, readWriteCancel_, abandon, answerTimeoutMs);
    // Any status but completed counts as failure, like a cancel or time-out.
    if (!answer || answer->status != filterproto::kCompleted) {
        return std::nullopt;
    }
    return std::move(answer->output);
}

int32_t FilterDevice::Request(uint32_t code, const void* input, uint32_t inputSize, void* output,
                              uint32_t outputSize) {
    const auto answer = Call(code, input, inputSize, outputSize);
    if (!answer) {
        return 0;
    }
    // 1 on success, 0 on any failure. Output receives at most outputSize bytes, and bytes past a
    // shorter answer are left untouched.
    if (output) {
        std::memcpy(output, answer->data(), std::min<std::size_t>(answer->size(), outputSize));
    }
    return 1;
}
