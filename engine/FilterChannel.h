#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/FilterDevice.h"
#include "engine/FilterLinkListener.h"
#include "engine/MonitorProxy.h"
#include "platform/FilterProtocol.h"

// The program's side of the filter driver: a monitor thread keeps one key-event request
// pending and hands each event to the observers, newest first, until one consumes it. When the
// connection to the driver is lost, the monitor thread tells the link listener and connects
// again by itself (backing off up to a second between tries); the device hands the driver its
// diverted list again on the new connection.
class FilterChannel {
public:
    FilterChannel() = default;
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
    // What the monitor thread knows of its link to the driver.
    struct Link {
        bool up = false;
        std::chrono::steady_clock::time_point nextTry{};
        std::chrono::milliseconds backOff{0};
    };

    bool HasObservers();
    void MonitorLoop(uint64_t generation);
    // One pass; false when the next pass should come after a pause.
    bool MonitorPass(uint64_t generation, Link& link);
    void LinkDown(Link& link);
    void Dispatch(const FilterKeyRecord& record);

    std::thread monitor_;
    std::mutex listMutex_;
    // The generation of the monitor thread that may run; 0 once it is told to stop.
    std::atomic<uint64_t> monitorGeneration_{0};
    uint64_t lastGeneration_ = 0;
    FilterDevice device_;
    ObserverList observers_;
    HidUsbFilter::IFilterLinkListener* linkListener_ = nullptr;
};
