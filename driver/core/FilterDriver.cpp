#include "driver/core/FilterDriver.h"

#include <algorithm>

#include "platform/FrameCodec.h"

namespace drivercore {
namespace {

using filterproto::Status;

std::vector<uint8_t> EncodeRecord(uint32_t code, bool pressed) {
    std::vector<uint8_t> record;
    platform::PutU16(record, static_cast<uint16_t>(code));
    platform::PutU8(record, static_cast<uint8_t>(code >> 16));
    platform::PutU8(record, pressed ? 0x01 : 0x00);
    return record;
}

}  // namespace

void FilterDriver::OnClientOpened(ClientId client) {
    clients_[client];
}

void FilterDriver::OnClientClosed(ClientId client) {
    if (clients_.erase(client) == 0 || !clients_.empty()) {
        return;
    }
    diverted_ = {};
    trace_.OnListCleared();
}

void FilterDriver::OnRequest(ClientId client, uint32_t requestId, uint32_t code,
                             const std::vector<uint8_t>& input, uint32_t outputCapacity) {
    const auto it = clients_.find(client);
    if (it == clients_.end()) {
        return;
    }
    const std::optional<Status> status = Serve(it->second, requestId, code, input, outputCapacity);
    trace_.OnRequest(client, code, input.size(), status == filterproto::kFailed);
    if (status) {
        answers_.Answer(client, requestId, *status, {});
    } else {
        Deliver(client, it->second);
    }
}

std::optional<Status> FilterDriver::Serve(Client& client, uint32_t requestId, uint32_t code,
                                          const std::vector<uint8_t>& input,
                                          uint32_t outputCapacity) {
    switch (code) {
        case filterproto::kStartMonitorFirst:
        case filterproto::kStartMonitorSecond:
            StartMonitoring(client);
            return filterproto::kCompleted;
        case filterproto::kResumeMonitor:
            if (input.size() != 4) {
                return filterproto::kFailed;
            }
            StartMonitoring(client);
            return filterproto::kCompleted;
        case filterproto::kSetDivertedKeys:
            return SetDivertedKeys(input) ? filterproto::kCompleted : filterproto::kFailed;
        case filterproto::kNextKeyEvent:
            if (outputCapacity < 4 || client.pending.size() >= kMaxPendingPerClient) {
                return filterproto::kFailed;
            }
            client.monitoring = true;
            client.pending.push_back(requestId);
            return std::nullopt;
        default:
            return filterproto::kFailed;
    }
}

// Events queued for a client that already monitors are kept: a start or resume request sent
// while keys are in flight must not swallow a release.
void FilterDriver::StartMonitoring(Client& client) {
    client.monitoring = true;
}

void FilterDriver::OnCancel(ClientId client, uint32_t requestId) {
    const auto it = clients_.find(client);
    if (it == clients_.end()) {
        return;
    }
    auto& pending = it->second.pending;
    const auto request = std::find(pending.begin(), pending.end(), requestId);
    if (request == pending.end()) {
        return;
    }
    pending.erase(request);
    answers_.Answer(client, requestId, filterproto::kCancelled, {});
    if (pending.empty()) {
        // Nobody waits for keys on this connection any more: stop collecting them, or a
        // later restart would replay keys typed while monitoring was off.
        it->second.monitoring = false;
        it->second.queued.clear();
    }
}

bool FilterDriver::SetDivertedKeys(const std::vector<uint8_t>& input) {
    if (input.size() % 4 != 0 || input.size() > filterproto::kDivertedListBytes) {
        return false;
    }
    diverted_ = {};
    platform::BodyReader reader(input);
    for (std::size_t slot = 0; slot < input.size() / 4; ++slot) {
        diverted_[slot].usage = reader.U16();
        diverted_[slot].usagePage = reader.U8();
        diverted_[slot].flags = reader.U8();
    }
    return true;
}

std::vector<FilterKeyRecord> FilterDriver::DivertedKeys() const {
    std::vector<FilterKeyRecord> keys;
    std::copy_if(diverted_.begin(), diverted_.end(), std::back_inserter(keys),
                 [](const FilterKeyRecord& slot) { return slot.usage || slot.usagePage; });
    return keys;
}

bool FilterDriver::IsDiverted(uint32_t code) const {
    return std::any_of(diverted_.begin(), diverted_.end(), [code](const FilterKeyRecord& slot) {
        return (slot.flags & kDivertedFlag) && (slot.usage || slot.usagePage) &&
               slot.usage == (code & 0xFFFF) && slot.usagePage == ((code >> 16) & 0xFF);
    });
}

// A release follows its press: a key withheld when it went down stays withheld when it comes
// up, and a key the system saw go down goes on to the system (repeats, a second press, its
// release), even if the list changed meanwhile, so the system never sees half a key stroke.
bool FilterDriver::Withhold(uint32_t code, bool pressed) {
    if (!pressed) {
        systemDown_.erase(code);
        return withheldDown_.erase(code) > 0;
    }
    if (withheldDown_.count(code) != 0) {
        return true;
    }
    if (systemDown_.count(code) != 0 || !IsDiverted(code)) {
        systemDown_.insert(code);
        return false;
    }
    withheldDown_.insert(code);
    return true;
}

void FilterDriver::KeyboardGone() {
    std::set<uint32_t> held = systemDown_;
    held.insert(withheldDown_.begin(), withheldDown_.end());
    for (const uint32_t code : held) {
        InjectKey(code, false);
    }
}

bool FilterDriver::InjectKey(uint32_t code, bool pressed) {
    const bool systemHeld = systemDown_.count(code) != 0;
    const bool withheld = Withhold(code, pressed);
    const KeyReport key{code, pressed, withheld, !pressed && !withheld && !systemHeld};
    if (holdingReports_) {
        heldReports_.push_back(key);
    } else {
        Tell(key);
    }
    return !withheld && !key.stray;
}

void FilterDriver::ReleaseReports() {
    holdingReports_ = false;
    for (const KeyReport& key : heldReports_) {
        Tell(key);
    }
    heldReports_.clear();
}

void FilterDriver::Tell(const KeyReport& key) {
    const int reported = Report(EncodeRecord(key.code, key.pressed));
    if (key.stray) {
        trace_.OnStrayRelease(key.code, reported);
    } else {
        trace_.OnKey(key.code, key.pressed, key.withheld, reported);
    }
}

int FilterDriver::Report(const std::vector<uint8_t>& record) {
    int reported = 0;
    for (auto& [id, client] : clients_) {
        if (!client.monitoring) {
            continue;
        }
        if (client.queued.size() >= kMaxQueuedEvents) {
            client.queued.pop_front();
        }
        client.queued.push_back(record);
        Deliver(id, client);
        ++reported;
    }
    return reported;
}

void FilterDriver::Deliver(ClientId id, Client& client) {
    while (!client.pending.empty() && !client.queued.empty()) {
        const uint32_t requestId = client.pending.front();
        client.pending.pop_front();
        answers_.Answer(id, requestId, filterproto::kCompleted, client.queued.front());
        client.queued.pop_front();
    }
}

}  // namespace drivercore
