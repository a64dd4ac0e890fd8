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

bool HasKey(const FilterKeyRecord& slot) {
    return slot.usage || slot.usagePage;
}

}  // namespace

void FilterDriver::OnClientOpened(ClientId client) {
    clients_[client];
}

void FilterDriver::OnClientClosed(ClientId client) {
    Forget(client);
}

// The client's list ends here. Keys it holds withheld stay withheld to the end of their stroke
// (the system never saw them go down); their releases go to whoever else got the press.
void FilterDriver::Forget(ClientId client) {
    const auto it = clients_.find(client);
    if (it == clients_.end()) {
        return;
    }
    const bool listed = std::any_of(it->second.list.begin(), it->second.list.end(), HasKey);
    clients_.erase(it);
    for (auto& [code, owners] : withheld_) {
        owners.erase(client);
    }
    if (listed) {
        trace_.OnListEnded(client);
    }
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

// Events queued for a client that already monitors are kept: a start or resume request sent
// while keys are in flight must not swallow a release.
std::optional<Status> FilterDriver::Serve(Client& client, uint32_t requestId, uint32_t code,
                                          const std::vector<uint8_t>& input,
                                          uint32_t outputCapacity) {
    switch (code) {
        case filterproto::kStartMonitorFirst:
        case filterproto::kStartMonitorSecond:
            client.monitoring = true;
            return filterproto::kCompleted;
        case filterproto::kResumeMonitor:
            if (input.size() != 4) {
                return filterproto::kFailed;
            }
            client.monitoring = true;
            return filterproto::kCompleted;
        case filterproto::kSetDivertedKeys:
            return SetDivertedKeys(client, input) ? filterproto::kCompleted : filterproto::kFailed;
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
        // Nobody waits for keys on this connection any more: stop collecting the system's
        // keys, or a later restart would replay keys typed while monitoring was off.
        it->second.monitoring = false;
        it->second.queued.DropWatched();
    }
}

bool FilterDriver::SetDivertedKeys(Client& client, const std::vector<uint8_t>& input) {
    if (input.size() % 4 != 0 || input.size() > filterproto::kDivertedListBytes) {
        return false;
    }
    client.list = {};
    platform::BodyReader reader(input);
    for (std::size_t slot = 0; slot < input.size() / 4; ++slot) {
        client.list[slot].usage = reader.U16();
        client.list[slot].usagePage = reader.U8();
        client.list[slot].flags = reader.U8();
    }
    return true;
}

std::vector<FilterKeyRecord> FilterDriver::DivertedKeys() const {
    std::vector<FilterKeyRecord> keys;
    for (const auto& [id, client] : clients_) {
        for (const FilterKeyRecord& slot : client.list) {
            const bool known = std::any_of(keys.begin(), keys.end(), [&](const auto& key) {
                return key.usage == slot.usage && key.usagePage == slot.usagePage;
            });
            if (HasKey(slot) && !known) {
                keys.push_back(slot);
            }
        }
    }
    return keys;
}

bool FilterDriver::Lists(const Client& client, uint32_t code) {
    return std::any_of(client.list.begin(), client.list.end(), [code](const auto& slot) {
        return (slot.flags & kDivertedFlag) && HasKey(slot) && slot.usage == (code & 0xFFFF) &&
               slot.usagePage == ((code >> 16) & 0xFF);
    });
}

std::set<ClientId> FilterDriver::ListingClients(uint32_t code) const {
    std::set<ClientId> listing;
    for (const auto& [id, client] : clients_) {
        if (Lists(client, code)) {
            listing.insert(id);
        }
    }
    return listing;
}

// A release follows its press: a key withheld when it went down stays withheld when it comes
// up, and a key the system saw go down goes on to the system (repeats, a second press, its
// release), even if the lists changed meanwhile, so the system never sees half a key stroke.
// Gives the clients a withheld key goes to, nothing for a key that goes to the system.
std::optional<std::set<ClientId>> FilterDriver::Withhold(uint32_t code, bool pressed) {
    const auto stroke = withheld_.find(code);
    if (!pressed) {
        systemDown_.erase(code);
        if (stroke == withheld_.end()) {
            return std::nullopt;
        }
        std::set<ClientId> owners = std::move(stroke->second);
        withheld_.erase(stroke);
        return owners;
    }
    if (stroke != withheld_.end()) {
        return stroke->second;
    }
    std::set<ClientId> listing = ListingClients(code);
    if (systemDown_.count(code) != 0 || listing.empty()) {
        systemDown_.insert(code);
        return std::nullopt;
    }
    withheld_[code] = listing;
    return listing;
}

void FilterDriver::KeyboardGone() {
    std::set<uint32_t> held = systemDown_;
    for (const auto& [code, owners] : withheld_) {
        held.insert(code);
    }
    for (const uint32_t code : held) {
        InjectKey(code, false);
    }
}

bool FilterDriver::InjectKey(uint32_t code, bool pressed) {
    const bool systemHeld = systemDown_.count(code) != 0;
    KeyReport key{code, pressed, false, Withhold(code, pressed)};
    key.stray = !pressed && !key.owners && !systemHeld;
    const bool passed = !key.owners && !key.stray;
    if (holdingReports_) {
        heldReports_.push_back(std::move(key));
    } else {
        Tell(key);
    }
    return passed;
}

void FilterDriver::ReleaseReports() {
    holdingReports_ = false;
    for (const KeyReport& key : heldReports_) {
        Tell(key);
    }
    heldReports_.clear();
}

// A withheld key goes to its owners whether they monitor or not, so that no key is withheld
// and told to nobody; a key that reached the system goes to the clients that monitor.
void FilterDriver::Tell(const KeyReport& key) {
    int reported = 0;
    std::vector<ClientId> fallenBehind;
    for (auto& [id, client] : clients_) {
        const bool told = key.owners ? key.owners->count(id) != 0 : client.monitoring;
        if (!told) {
            continue;
        }
        ++reported;
        if (!Queue(id, client, {key.code, key.pressed, key.owners.has_value()})) {
            fallenBehind.push_back(id);
        }
    }
    for (const ClientId id : fallenBehind) {
        Forget(id);
        trace_.OnClientDropped(id);
        answers_.Disconnect(id);
    }
    if (key.stray) {
        trace_.OnStrayRelease(key.code, reported);
    } else {
        trace_.OnKey(key.code, key.pressed, key.owners.has_value(), reported);
    }
}

bool FilterDriver::Queue(ClientId id, Client& client, const QueuedKey& key) {
    if (!client.queued.Push(key)) {
        return false;
    }
    Deliver(id, client);
    return true;
}

void FilterDriver::Deliver(ClientId id, Client& client) {
    while (!client.pending.empty() && !client.queued.empty()) {
        const uint32_t requestId = client.pending.front();
        client.pending.pop_front();
        const QueuedKey key = *client.queued.Pop();
        answers_.Answer(id, requestId, filterproto::kCompleted,
                        EncodeRecord(key.code, key.pressed));
    }
}

}  // namespace drivercore
