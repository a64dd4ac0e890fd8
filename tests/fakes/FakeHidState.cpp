/*
 * Keeps the call log, the scripted interfaces and the monitor callbacks behind one mutex. Begin
 * hands out a log index that End later uses to fill in the outcome. Per-kind counters track how
 * many calls of each kind are running and remember the peak.
 */
#include "fakes/FakeHidState.h"

#include <algorithm>

namespace fakes {

std::size_t FakeHidState::Begin(RecordedHidCall call) {
    call.thread = std::this_thread::get_id();
    call.started = std::chrono::steady_clock::now();
    std::function<void(const RecordedHidCall&)> hookCopy;
    std::size_t index = 0;
    {
        std::lock_guard lock(mutex);
        // The counter rises here and falls in End. For example, two overlapping writes push it to
        // 2, and mostRunning keeps that 2 after both end.
        int& now = ++running[call.kind];
        mostRunning[call.kind] = std::max(mostRunning[call.kind], now);
        calls.push_back(call);
        index = calls.size() - 1;
        // The hook is copied so it can run without the lock, blocking or pacing this call while
        // other threads log theirs.
        hookCopy = hook;
    }
    if (hookCopy) {
        hookCopy(call);
    }
    return index;
}

void FakeHidState::End(std::size_t index, bool succeeded, std::vector<uint8_t> data) {
    std::lock_guard lock(mutex);
    // An index past the log's end is ignored, as after ClearCalls.
    if (index >= calls.size()) {
        return;
    }
    RecordedHidCall& call = calls[index];
    --running[call.kind];
    call.succeeded = succeeded;
    call.finished = std::chrono::steady_clock::now();
    // Empty data keeps what Begin logged, such as the bytes SetFeature sent.
    if (!data.empty()) {
        call.data = std::move(data);
    }
}

void FakeHidState::End(std::size_t index, bool succeeded, const uint8_t* data, std::size_t length) {
    End(index, succeeded, std::vector<uint8_t>(data, data + length));
}

bool FakeHidState::WithInterface(const std::wstring& path,
                                 const std::function<void(FakeHidInterface&)>& use) {
    std::lock_guard lock(mutex);
    const auto found =
        std::find_if(interfaces.begin(), interfaces.end(),
                     [&](const FakeHidInterface& entry) { return entry.path == path; });
    if (found == interfaces.end()) {
        return false;
    }
    use(*found);
    return true;
}

std::vector<platform::DeviceChangeCallback> FakeHidState::MonitorCallbacks() {
    std::lock_guard lock(mutex);
    std::vector<platform::DeviceChangeCallback> callbacks;
    for (const auto& [id, callback] : monitors) {
        callbacks.push_back(callback);
    }
    return callbacks;
}

}  // namespace fakes
