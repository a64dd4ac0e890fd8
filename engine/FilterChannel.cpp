/*
 * Implements FilterChannel's monitor thread. Each pass first checks for observers, then repairs
 * the link when the device is not open. Otherwise it waits on one key-event request and hands the
 * decoded record to the observers. Link state lives on the monitor thread's stack, so it needs no
 * lock. Settle decides when a connection counts as holding, and LinkDown spaces reconnect tries by
 * a doubling back-off. Stopping zeroes monitorGeneration_ and cancels the device's waits, which
 * ends the pending request.
 */
#include "engine/FilterChannel.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

#include "platform/FilterProtocol.h"
#include "platform/Trace.h"

namespace {

// Pause after a failed or cancelled request, or while there is nobody to hand events to.
constexpr auto kIdlePause = std::chrono::milliseconds(10);
constexpr uint64_t kShortestBackOffMs = 10;
constexpr uint32_t kKeyRecordSize = 4;
constexpr uint32_t kClearedListSize = 256;

}  // namespace

FilterChannel::~FilterChannel() {
    StopMonitor();
    // Sent after StopMonitor and before Close, so it goes over the connection that is still open.
    const std::vector<uint8_t> cleared(kClearedListSize, 0);
    device_.Request(filterproto::kSetDivertedKeys, cleared.data(), kClearedListSize, nullptr, 0);
    {
        std::lock_guard lock(listMutex_);
        observers_.clear();
    }
    device_.Close();
}

bool FilterChannel::StartMonitor() {
    // Ending any previous thread first keeps at most one monitor thread, and so one key-event
    // request pending.
    StopMonitor();
    // Flagged before the start requests, so a reconnect from now on also sends them on its new
    // connection.
    device_.SetMonitoring(true);
    device_.Request(filterproto::kStartMonitorFirst, nullptr, 0, nullptr, 0);
    device_.Request(filterproto::kStartMonitorSecond, nullptr, 0, nullptr, 0);
    const uint64_t generation = ++lastGeneration_;
    monitorGeneration_ = generation;
    try {
        monitor_ = std::thread(&FilterChannel::MonitorLoop, this, generation);
    } catch (const std::system_error&) {
        monitorGeneration_ = 0;
        device_.SetMonitoring(false);
        return false;
    }
    return true;
}

void FilterChannel::StopMonitor() {
    // Cleared even when no thread runs, so later reconnects stop sending the start requests.
    device_.SetMonitoring(false);
    if (!monitor_.joinable()) {
        return;
    }
    // The generation is zeroed before the cancel. The stopped check that Transact runs after
    // resetting the cancel event then sees it, even if the cancel landed before that reset.
    monitorGeneration_ = 0;
    device_.CancelWaits();
    monitor_.join();
}

bool FilterChannel::HasObservers() {
    std::lock_guard lock(listMutex_);
    return !observers_.empty();
}

void FilterChannel::SetLinkListener(HidUsbFilter::IFilterLinkListener* listener) {
    std::lock_guard lock(listMutex_);
    linkListener_ = listener;
}

void FilterChannel::MonitorLoop(uint64_t generation) {
    Link link;
    while (monitorGeneration_.load() == generation) {
        if (!MonitorPass(generation, link)) {
            // A pass that did no work sleeps 10 ms, so an idle or broken link does not spin.
            std::this_thread::sleep_for(kIdlePause);
        }
    }
}

bool FilterChannel::MonitorPass(uint64_t generation, Link& link) {
    if (!HasObservers()) {
        return false;
    }
    if (!device_.IsOpen()) {
        return LinkDown(link, clock_.NowMs());
    }
    if (!link.up) {
        link.up = true;
        link.upSinceMs = clock_.NowMs();
    }
    // With delivered false, a connection that has lasted longer than kLongestBackOffMs counts as
    // holding even without keys.
    Settle(link, clock_.NowMs(), false);
    const auto stopped = [this, generation] { return monitorGeneration_.load() != generation; };
    const auto event =
        device_.Call(filterproto::kNextKeyEvent, nullptr, 0, kKeyRecordSize, stopped, -1);
    if (!event) {
        // A failed wait means the next pass comes after the idle pause and checks the link again.
        return false;
    }
    Settle(link, clock_.NowMs(), true);
    uint8_t bytes[kKeyRecordSize] = {};
    // A short answer leaves the rest of the record zero; bytes beyond four are ignored.
    std::copy_n(event->begin(), std::min<std::size_t>(event->size(), kKeyRecordSize), bytes);
    Dispatch(FilterKeyRecord::Decode(bytes));
    return true;
}

// A connection holds once it delivered a key or lasted longer than the longest pause; then the
// pauses start afresh.
void FilterChannel::Settle(Link& link, uint64_t nowMs, bool delivered) {
    // Example with kLongestBackOffMs 1000 and up since 5000 ms: a check at 6001 ms settles without
    // a key, while one at 5800 ms does not.
    if (link.holds || !(delivered || nowMs - link.upSinceMs > kLongestBackOffMs)) {
        return;
    }
    link.holds = true;
    link.backOffMs = 0;
    if (link.lossTraced) {
        link.lossTraced = false;
        platform::Trace("filter: the link to the driver holds again\n");
    }
}

bool FilterChannel::LinkDown(Link& link, uint64_t nowMs) {
    if (link.up) {
        Settle(link, nowMs, false);
        link.up = false;
        std::lock_guard lock(listMutex_);
        if (linkListener_) {
            linkListener_->OnFilterLinkLost();
        }
    }
    if (link.holds) {
        link.holds = false;
        // After a link that held, the next reconnect try comes at once, not after a pause.
        link.nextTryMs = nowMs;  // the first try at once
    }
    // Once Close made the device unwanted, there is no tracing and no reconnect try.
    if (!device_.Wanted()) {
        return false;
    }
    if (!link.lossTraced) {
        link.lossTraced = true;
        platform::Trace("filter: no link to the driver; trying again, further and further apart\n");
    }
    if (nowMs < link.nextTryMs) {
        return false;
    }
    // The pause is set before the try, so a failed try still waits. backOffMs 0 clamps up to 10,
    // then 20, 40 … 640, then 1280 clamps to 1000; Settle puts it back to 0.
    link.backOffMs = std::clamp(link.backOffMs * 2, kShortestBackOffMs, kLongestBackOffMs);
    link.nextTryMs = nowMs + link.backOffMs;
    if (!device_.Reconnect()) {
        return false;
    }
    link.up = true;
    link.upSinceMs = nowMs;
    return true;
}

void FilterChannel::Dispatch(const FilterKeyRecord& record) {
    std::lock_guard lock(listMutex_);
    for (const auto& observer : observers_) {
        if (observer->call(record.usagePage, record.usage, record.pressed()) != 0) {
            break;
        }
    }
}
