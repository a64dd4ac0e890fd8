#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "driver/core/KeyEventQueue.h"
#include "platform/FilterProtocol.h"

namespace drivercore {

using ClientId = uint64_t;

// Where the driver's answers go (the socket server, or a test's recorder).
class IFilterAnswers {
public:
    virtual ~IFilterAnswers() = default;
    virtual void Answer(ClientId client, uint32_t requestId, filterproto::Status status,
                        const std::vector<uint8_t>& output) = 0;
    // Ends a client's connection, later, not from inside the call: the driver has already
    // forgotten the client.
    virtual void Disconnect(ClientId client) = 0;
};

// What the driver did, for whoever keeps a record of it (the simulator's log; the daemon keeps
// none).
class IFilterTrace {
public:
    virtual ~IFilterTrace() = default;
    virtual void OnRequest(ClientId client, uint32_t code, std::size_t inputLength,
                           bool failed) = 0;
    // A key of the keyboard, told to `reported` clients, withheld from the system or not.
    virtual void OnKey(uint32_t code, bool pressed, bool withheld, int reported) = 0;
    // A release of a key that was neither withheld nor down at the system: nothing to pass on.
    virtual void OnStrayRelease(uint32_t code, int reported) = 0;
    // A client that had listed keys went away: its keys reach the system again, unless
    // another client lists them.
    virtual void OnListEnded(ClientId client) = 0;
    // A client fell so far behind that its queue held nothing it could give up without losing
    // a release: it was let go.
    virtual void OnClientDropped(ClientId client) = 0;
};

// The filter driver's behaviour, apart from its socket. Each client has its own diverted list,
// which ends with its connection. A key is withheld from the system while any client lists it,
// and its stroke (press, repeats, release) goes to the clients that listed it when it went
// down, even to one that unlisted it meanwhile. A key stroke is never split: a key down at the
// system when it was listed keeps its repeats and its release going there. A client monitors
// from its first monitoring request (start, resume, or a next-key request: a client that
// re-opened the device goes straight to next-key requests) until its pending next-key requests
// are cancelled; while it monitors it also watches the keys that reach the system. Keys wait in
// the client's queue until it asks (see KeyEventQueue for what a full queue gives up).
class FilterDriver {
public:
    static constexpr std::size_t kMaxQueuedEvents = KeyEventQueue::kCapacity;
    static constexpr std::size_t kMaxPendingPerClient = 16;
    static constexpr uint8_t kDivertedFlag = FilterKeyRecord::kDivertedFlags;

    FilterDriver(IFilterAnswers& answers, IFilterTrace& trace) : answers_(answers), trace_(trace) {}

    void OnClientOpened(ClientId client);
    void OnClientClosed(ClientId client);
    void OnRequest(ClientId client, uint32_t requestId, uint32_t code,
                   const std::vector<uint8_t>& input, uint32_t outputCapacity);
    void OnCancel(ClientId client, uint32_t requestId);

    // A key of the keyboard went down or up. True when it reached the system.
    bool InjectKey(uint32_t code, bool pressed);
    // While held, keys are decided at once but told to the clients only at the release, in
    // their order: the daemon hands a frame to the system before it spends anything on the
    // reports.
    void HoldReports() { holdingReports_ = true; }
    void ReleaseReports();
    // The keyboard left (unplugged or restarting): every key it held comes up. The system
    // gets the releases of the keys it saw go down, the clients those of the keys they were
    // told of, and the withheld presses are forgotten.
    void KeyboardGone();
    // Whether the press of a key that is down now was withheld: its repeats follow it.
    bool IsWithheld(uint32_t code) const { return withheld_.count(code) != 0; }

    // The non-empty slots of every client's list, in order, each key once.
    std::vector<FilterKeyRecord> DivertedKeys() const;
    std::size_t clientCount() const { return clients_.size(); }

private:
    using DivertedList = std::array<FilterKeyRecord, filterproto::kDivertedListSlots>;
    struct KeyReport {
        uint32_t code;
        bool pressed;
        bool stray;  // a release that was neither withheld nor down at the system
        std::optional<std::set<ClientId>> owners;  // set when withheld: who gets it
    };
    struct Client {
        bool monitoring = false;
        DivertedList list{};
        std::deque<uint32_t> pending;  // next-key request ids, oldest first
        KeyEventQueue queued;
    };

    // The answer, or nullopt for a request left pending.
    std::optional<filterproto::Status> Serve(Client& client, uint32_t requestId, uint32_t code,
                                             const std::vector<uint8_t>& input,
                                             uint32_t outputCapacity);
    void Deliver(ClientId id, Client& client);
    static bool SetDivertedKeys(Client& client, const std::vector<uint8_t>& input);
    static bool Lists(const Client& client, uint32_t code);
    std::set<ClientId> ListingClients(uint32_t code) const;
    std::optional<std::set<ClientId>> Withhold(uint32_t code, bool pressed);
    void Tell(const KeyReport& key);
    bool Queue(ClientId id, Client& client, const QueuedKey& key);
    void Forget(ClientId client);

    IFilterAnswers& answers_;
    IFilterTrace& trace_;
    std::map<ClientId, Client> clients_;
    // A withheld press keeps its release withheld, and goes to the clients that got the press.
    std::map<uint32_t, std::set<ClientId>> withheld_;
    std::set<uint32_t> systemDown_;  // a press the system saw keeps its release there too
    bool holdingReports_ = false;
    std::vector<KeyReport> heldReports_;
};

}  // namespace drivercore
