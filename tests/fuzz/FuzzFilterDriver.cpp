// The filter driver's behaviour under any order of client requests, cancels, hang-ups and key
// strokes: each request is answered at most once, a client's list goes with it, and the
// system never keeps a key down whose release it did not see.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "driver/core/FilterDriver.h"
#include "platform/FilterProtocol.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using drivercore::ClientId;
constexpr std::array<uint32_t, 4> kKeys = {0x70004, 0x700E1, 0xC00E9, 0x70029};
constexpr std::size_t kClients = 2;

// Each input byte is one step: bits 0-2 the operation, bits 3-4 the key, bit 5 the client.
enum Op : uint8_t {
    kPress,
    kRelease,
    kStartMonitor,
    kOpenOrClose,
    kNextKey,
    kCancel,
    kResume,
    kDivert,
};

class Harness : public drivercore::IFilterAnswers, private drivercore::IFilterTrace {
public:
    void Step(uint8_t byte) {
        const uint32_t key = kKeys[(byte >> 3) & 3];
        const ClientId client = (byte >> 5) & 1;
        switch (static_cast<Op>(byte & 7)) {
            case kPress:
                Key(key, true);
                break;
            case kRelease:
                Key(key, false);
                break;
            case kStartMonitor:
                Request(client, filterproto::kStartMonitorFirst, {}, 0);
                break;
            case kOpenOrClose:
                OpenOrClose(client);
                break;
            case kNextKey:
                Request(client, filterproto::kNextKeyEvent, {}, 4);
                break;
            case kCancel:
                Cancel(client);
                break;
            case kResume:
                Request(client, filterproto::kResumeMonitor, {0, 0, 0, 0}, 0);
                break;
            case kDivert:
                Divert(client, key);
                break;
        }
    }

    // The keyboard lets go of every key still down, or leaves with them, then every client
    // leaves.
    void Finish(bool unplug) {
        if (unplug) {
            driver_.KeyboardGone();
            down_.clear();
        }
        for (const uint32_t key : std::set<uint32_t>(down_)) {
            Key(key, false);
        }
        FUZZ_CHECK(systemHeld_.empty());
        for (ClientId client = 0; client < kClients; ++client) {
            if (open_[client]) {
                OpenOrClose(client);
            }
        }
        FUZZ_CHECK(driver_.clientCount() == 0);
        FUZZ_CHECK(driver_.DivertedKeys().empty());
    }

    void Answer(ClientId client, uint32_t requestId, filterproto::Status status,
                const std::vector<uint8_t>& output) override {
        FUZZ_CHECK(client < kClients && open_[client]);
        // At most one answer per request: the id leaves the outstanding set with it.
        FUZZ_CHECK(outstanding_[client].erase(requestId) == 1);
        FUZZ_CHECK(status <= filterproto::kFailed);
        FUZZ_CHECK(output.empty() || (status == filterproto::kCompleted && output.size() == 4));
        ++answered_;
    }
    // The driver let a client go that fell behind: to it, the client is gone already.
    void Disconnect(ClientId client) override {
        FUZZ_CHECK(client < kClients && open_[client]);
        Closed(client);
    }

private:
    void Key(uint32_t code, bool pressed) {
        if (pressed) {
            down_.insert(code);
        } else {
            down_.erase(code);
        }
        const std::size_t before = systemKeys_;
        const bool reached = driver_.InjectKey(code, pressed);
        FUZZ_CHECK(reached == (systemKeys_ > before));
    }

    // What reaches the system, from the driver's own account of each key.
    void OnKey(uint32_t code, bool pressed, bool withheld, int) override {
        if (withheld) {
            return;
        }
        ++systemKeys_;
        if (pressed) {
            systemHeld_.insert(code);
        } else {
            systemHeld_.erase(code);
        }
    }
    void OnRequest(ClientId, uint32_t, std::size_t, bool) override {}
    void OnStrayRelease(uint32_t code, int) override { FUZZ_CHECK(!systemHeld_.count(code)); }
    void OnListEnded(drivercore::ClientId) override {}
    void OnClientDropped(drivercore::ClientId) override {}

    void OpenOrClose(ClientId client) {
        if (open_[client]) {
            driver_.OnClientClosed(client);
            Closed(client);
            if (!open_[0] && !open_[1]) {
                FUZZ_CHECK(driver_.DivertedKeys().empty());
            }
        } else {
            driver_.OnClientOpened(client);
            open_[client] = true;
        }
    }

    void Closed(ClientId client) {
        open_[client] = false;
        outstanding_[client].clear();
        pending_[client].clear();
        diverted_[client].clear();
    }

    void Request(ClientId client, uint32_t code, const std::vector<uint8_t>& input,
                 uint32_t capacity) {
        if (!open_[client]) {
            return;
        }
        const uint32_t id = nextId_++;
        outstanding_[client].insert(id);
        const std::size_t before = answered_;
        driver_.OnRequest(client, id, code, input, capacity);
        if (code == filterproto::kNextKeyEvent) {
            if (outstanding_[client].count(id)) {
                pending_[client].push_back(id);
            }
        } else {
            // Requests other than the next key are answered at once.
            FUZZ_CHECK(!outstanding_[client].count(id) && answered_ > before);
        }
    }

    void Cancel(ClientId client) {
        if (!open_[client]) {
            return;
        }
        while (!pending_[client].empty() && !outstanding_[client].count(pending_[client].front())) {
            pending_[client].erase(pending_[client].begin());
        }
        const uint32_t id = pending_[client].empty() ? nextId_ : pending_[client].front();
        driver_.OnCancel(client, id);
        FUZZ_CHECK(!outstanding_[client].count(id));
    }

    void Divert(ClientId client, uint32_t key) {
        if (!open_[client]) {
            return;
        }
        diverted_[client].insert(key);
        std::vector<uint8_t> list(filterproto::kDivertedListBytes);
        std::size_t slot = 0;
        for (const uint32_t code : diverted_[client]) {
            FilterKeyRecord{static_cast<uint16_t>(code), static_cast<uint8_t>(code >> 16),
                            FilterKeyRecord::kDivertedFlags}
                .Encode(list.data() + 4 * slot++);
        }
        Request(client, filterproto::kSetDivertedKeys, list, 0);
    }

    drivercore::FilterDriver driver_{*this, *this};
    std::array<bool, kClients> open_{};
    std::array<std::set<uint32_t>, kClients> outstanding_;
    std::array<std::vector<uint32_t>, kClients> pending_;
    std::array<std::set<uint32_t>, kClients> diverted_;  // each client's own list
    std::set<uint32_t> down_;                            // keys down on the keyboard
    std::set<uint32_t> systemHeld_;  // keys the system saw go down and not yet up
    uint32_t nextId_ = 1;
    std::size_t answered_ = 0;
    std::size_t systemKeys_ = 0;  // key events that reached the system
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    Harness harness;
    for (std::size_t i = 0; i < size; ++i) {
        harness.Step(data[i]);
    }
    // An input of odd length ends with the keyboard unplugged instead of its keys released.
    harness.Finish(size % 2 == 1);
    return 0;
}
