#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/core/EventLoop.h"
#include "driver/core/FilterServer.h"
#include "driver/vhidflt/EvdevSource.h"
#include "driver/vhidflt/PassThroughFilter.h"
#include "driver/vhidflt/UinputMirror.h"
#include "platform/linux/UniqueFd.h"

namespace vhidflt {

struct KeyboardIdentity {
    uint16_t vendor = 0;
    uint16_t product = 0;  // 0: any product of the vendor
};

// The filter driver: serves the filter socket, and filters every event node of the
// configured keyboard that has keys. A node is grabbed only once no key is held on it (a key
// that went down before would stick in the system); then its events go through the filter
// logic to its pass-through device. Nodes that appear later (the keyboard plugged back in)
// are picked up from the kernel's uevents; a node that goes away first releases every key
// that was down on it through its pass-through device, which stays for the node's return, so
// that every reader of it sees the release.
class FilterDaemon : private drivercore::IFilterTrace {
public:
    FilterDaemon(drivercore::EventLoop& loop, KeyboardIdentity keyboard,
                 drivercore::SocketAccess access);
    ~FilterDaemon() override;  // Stop()

    bool Start(const std::string& socketPath);
    // Releases every key through the pass-through devices and lets go of the keyboard.
    void Stop();

private:
    struct Source {
        EvdevSource evdev;
        UinputMirror* mirror = nullptr;
        std::unique_ptr<PassThroughFilter> filter;
        bool grabbed = false;
    };

    void Rescan();
    bool IsKeyboardNode(const std::string& name) const;
    void OnUevent();
    void OnSourceReadable(Source& source);
    void TryGrab(Source& source);
    UinputMirror* MirrorFor(const EvdevSource& evdev);
    void OnMirrorReadable(const std::string& identity);
    void Remove(const std::string& path);

    void OnRequest(drivercore::ClientId, uint32_t, std::size_t, bool) override {}
    void OnKey(uint32_t, bool, bool, int) override {}
    void OnStrayRelease(uint32_t, int) override {}
    void OnListEnded(drivercore::ClientId) override {}
    void OnClientDropped(drivercore::ClientId client) override;

    drivercore::EventLoop& loop_;
    const KeyboardIdentity keyboard_;
    drivercore::FilterServer server_;
    platform::UniqueFd uevents_;
    std::map<std::string, std::unique_ptr<Source>> sources_;        // by node path
    std::map<std::string, std::unique_ptr<UinputMirror>> mirrors_;  // by NodeIdentity()
    std::vector<input_event> events_;  // the frame being read, kept to spare an allocation a key
};

}  // namespace vhidflt
