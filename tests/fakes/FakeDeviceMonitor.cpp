/*
 * Records each Start in the shared fake state and, when it succeeds, files the callback under a
 * fresh id. The destructor erases that id, so a destroyed monitor stops hearing fired changes.
 */
#include "fakes/FakeDeviceMonitor.h"

namespace fakes {

FakeDeviceMonitor::FakeDeviceMonitor(std::shared_ptr<FakeHidState> state)
    : state_(std::move(state)) {}

FakeDeviceMonitor::~FakeDeviceMonitor() {
    std::lock_guard lock(state_->mutex);
    state_->monitors.erase(id_);
}

bool FakeDeviceMonitor::Start(platform::DeviceChangeCallback callback) {
    RecordedHidCall record;
    record.kind = HidCall::kStartMonitor;
    const std::size_t call = state_->Begin(std::move(record));
    bool started = false;
    {
        std::lock_guard lock(state_->mutex);
        // Once id_ is set, a second Start on the same monitor fails. A started monitor is never
        // registered twice.
        if (!state_->monitorStartFails && id_ < 0) {
            id_ = state_->nextMonitorId++;
            state_->monitors.emplace(id_, std::move(callback));
            started = true;
        }
    }
    state_->End(call, started);
    return started;
}

}  // namespace fakes
