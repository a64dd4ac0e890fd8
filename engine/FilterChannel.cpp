#include "engine/FilterChannel.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

#include "platform/FilterProtocol.h"

namespace {

// Pause after a failed or cancelled request, or while there is nobody to hand events to.
constexpr auto kIdlePause = std::chrono::milliseconds(10);
// Reconnection tries after the link was lost: the first at once, then further and further
// apart up to this, so a driver that stays away costs next to nothing.
constexpr auto kLongestBackOff = std::chrono::milliseconds(1000);
constexpr uint32_t kKeyRecordSize = 4;
constexpr uint32_t kClearedListSize = 256;

}  // namespace

FilterChannel::~FilterChannel() {
    StopMonitor();
    const std::vector<uint8_t> cleared(kClearedListSize, 0);
    device_.Request(filterproto::kSetDivertedKeys, cleared.data(), kClearedListSize, nullptr, 0);
    {
        std::lock_guard lock(listMutex_);
        observers_.clear();
    }
    device_.Close();
}

bool FilterChannel::StartMonitor() {
    StopMonitor();
    device_.Request(filterproto::kStartMonitorFirst, nullptr, 0, nullptr, 0);
    device_.Request(filterproto::kStartMonitorSecond, nullptr, 0, nullptr, 0);
    const uint64_t generation = ++lastGeneration_;
    monitorGeneration_ = generation;
    try {
        monitor_ = std::thread(&FilterChannel::MonitorLoop, this, generation);
    } catch (const std::system_error&) {
        monitorGeneration_ = 0;
        return false;
    }
    return true;
}

void FilterChannel::StopMonitor() {
    if (!monitor_.joinable()) {
        return;
    }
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
            std::this_thread::sleep_for(kIdlePause);
        }
    }
}

bool FilterChannel::MonitorPass(uint64_t generation, Link& link) {
    if (!HasObservers()) {
        return false;
    }
    if (!device_.IsOpen()) {
        LinkDown(link);
        return false;
    }
    link = Link{true};
    const auto stopped = [this, generation] { return monitorGeneration_.load() != generation; };
    const auto event = device_.Call(filterproto::kNextKeyEvent, nullptr, 0, kKeyRecordSize,
                                    stopped, -1);
    if (!event) {
        return false;
    }
    uint8_t bytes[kKeyRecordSize] = {};
    std::copy_n(event->begin(), std::min<std::size_t>(event->size(), kKeyRecordSize), bytes);
    Dispatch(FilterKeyRecord::Decode(bytes));
    return true;
}

void FilterChannel::LinkDown(Link& link) {
    if (link.up) {
        link.up = false;
        std::lock_guard lock(listMutex_);
        if (linkListener_) {
            linkListener_->OnFilterLinkLost();
        }
    }
    const auto now = std::chrono::steady_clock::now();
    if (!device_.Wanted() || now < link.nextTry) {
        return;
    }
    if (device_.Reconnect()) {
        link = Link{true};
        return;
    }
    link.backOff = std::clamp(link.backOff * 2, kIdlePause, kLongestBackOff);
    link.nextTry = now + link.backOff;
}

void FilterChannel::Dispatch(const FilterKeyRecord& record) {
    std::lock_guard lock(listMutex_);
    for (const auto& observer : observers_) {
        if (observer->call(record.usagePage, record.usage, record.pressed()) != 0) {
            break;
        }
    }
}
