#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Clock.h"
#include "engine/FilterDevice.h"
#include "engine/FilterLinkListener.h"
#include "engine/MonitorProxy.h"
#include "platform/FilterProtocol.h"

// The program's side of the filter driver: a monitor thread keeps one key-event request
// pending and hands each event to the observers, newest first, until one consumes it. When the
// connection to the driver is lost, the monitor thread tells the link listener and connects
// again by itself; the device asks for key events and hands the driver its diverted list again
// on the new connection. Tries come further and further apart, up to a second, until a
// connection holds (it delivered a key, or lasted longer than the longest pause), so a driver
// that is away, refuses or hangs up at once costs next to nothing; a lost link and a link that
// holds again are traced once each.
class FilterChannel {
public:
    static constexpr uint64_t kLongestBackOffMs = 1000;

    explicit FilterChannel(IClock& clock = SteadyClock()) : clock_(clock) {}
    // Stops monitoring, clears the driver's diverted list and closes the device.
    ~FilterChannel();
    FilterChannel(const FilterChannel&) = delete;
    FilterChannel& operator=(const FilterChannel&) = delete;

    FilterDevice& Device() { return device_; }

    // Ends a running monitor thread, sends the two start requests and starts a new thread;
    // false when no thread could be created.
    bool StartMonitor();
    // Returns when the monitor thread has ended.
    void StopMonitor();

    // Observers run on the monitor thread with the list locked: they must not add or remove
    // observers, nor wait for the thread that does.
    template <class T>
    void AddObserver(T* target, typename HidUsbFilter::MonitorProxy<T>::Method method) {
        std::lock_guard lock(listMutex_);
        if (FindObserver(target, method) == observers_.end()) {
            observers_.push_front(std::make_unique<HidUsbFilter::MonitorProxy<T>>(target, method));
        }
    }
    template <class T>
    void RemoveObserver(T* target, typename HidUsbFilter::MonitorProxy<T>::Method method) {
        std::lock_guard lock(listMutex_);
        const auto it = FindObserver(target, method);
        if (it != observers_.end()) {
            observers_.erase(it);
        }
    }

    // The one listener told when the link to the driver is lost (nullptr: none). Like the
    // observers it runs on the monitor thread with the list locked; replacing it waits for a
    // call in progress, so after SetLinkListener(nullptr) the old listener is never called.
    void SetLinkListener(HidUsbFilter::IFilterLinkListener* listener);

private:
    using ObserverList = std::list<std::unique_ptr<HidUsbFilter::IMonitorProxy>>;

    template <class T>
    ObserverList::iterator FindObserver(T* target,
                                        typename HidUsbFilter::MonitorProxy<T>::Method method) {
        for (auto it = observers_.begin(); it != observers_.end(); ++it) {
            const auto* proxy = dynamic_cast<HidUsbFilter::MonitorProxy<T>*>(it->get());
            if (proxy && proxy->Binds(target, method)) {
                return it;
            }
        }
        return observers_.end();
    }
    // What the monitor thread knows of its link to the driver (times on clock_).
    struct Link {
        bool up = false;     // the thread has seen the current connection open
        bool holds = false;  // the current connection delivered or lasted: no back-off
        bool lossTraced = false;
        uint64_t upSinceMs = 0;
        uint64_t nextTryMs = 0;
        uint64_t backOffMs = 0;
    };

    bool HasObservers();
    void MonitorLoop(uint64_t generation);
    // One pass; false when the next pass should come after a pause.
    bool MonitorPass(uint64_t generation, Link& link);
    // The device is not open: tells the listener of a loss, connects again when it is time.
    // True when connected again.
    bool LinkDown(Link& link, uint64_t nowMs);
    void Settle(Link& link, uint64_t nowMs, bool delivered);
    void Dispatch(const FilterKeyRecord& record);

    IClock& clock_;
    std::thread monitor_;
    std::mutex listMutex_;
    // The generation of the monitor thread that may run; 0 once it is told to stop.
    std::atomic<uint64_t> monitorGeneration_{0};
    uint64_t lastGeneration_ = 0;
    FilterDevice device_;
    ObserverList observers_;
    HidUsbFilter::IFilterLinkListener* linkListener_ = nullptr;
};
