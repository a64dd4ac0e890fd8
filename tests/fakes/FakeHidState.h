#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "fakes/FakeHidPlatform.h"

namespace fakes {

// What the fake platform, its handles and its monitors share. Handles and monitors keep it
// alive, so they may outlive the platform object.
class FakeHidState {
public:
    // Records the start of a call, then runs the test's hook outside the lock.
    std::size_t Begin(RecordedHidCall call);
    void End(std::size_t index, bool succeeded, std::vector<uint8_t> data = {});
    void End(std::size_t index, bool succeeded, const uint8_t* data, std::size_t length);

    // Runs `use` under the lock on the interface of `path`; false when it is not listed.
    bool WithInterface(const std::wstring& path, const std::function<void(FakeHidInterface&)>& use);

    std::vector<platform::DeviceChangeCallback> MonitorCallbacks();

    std::mutex mutex;
    std::vector<FakeHidInterface> interfaces;
    bool listingFails = false;
    bool monitorStartFails = false;
    std::function<void(const RecordedHidCall&)> hook;
    std::map<int, platform::DeviceChangeCallback> monitors;
    int nextMonitorId = 0;
    std::vector<RecordedHidCall> calls;
    std::map<HidCall, int> running;
    std::map<HidCall, int> mostRunning;
};

}  // namespace fakes
