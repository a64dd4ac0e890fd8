#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/FilterProtocol.h"

namespace drivercore {

using ClientId = uint64_t;

// Where the driver's answers go (the socket server, or a test's recorder).
class IFilterAnswers {
public:
    virtual ~IFilterAnswers() = default;
    virtual void Answer(ClientId client, uint32_t requestId, filterproto::Status status,
                        const std::vector<uint8_t>& output) = 0;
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
    virtual void OnListCleared() = 0;
};

// The filter driver's behaviour, apart from its socket. A client monitors from its first
// monitoring request (start, resume, or a next-key request: a client that re-opened the
// device goes straight to next-key requests) until its pending next-key requests are
// cancelled; while it monitors it is told every key of the keyboard, queued when no request
// is pending. Keys on the diverted list are withheld from the system; the others pass. A key
// stroke is never split: a key down at the system when it was listed keeps its repeats and its
// release going there, a withheld press keeps its release withheld. The last client to leave
// takes the list with it.
class FilterDriver {
public:
    static constexpr std::size_t kMaxQueuedEvents = 256;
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
    // gets the releases of the keys it saw go down, the monitoring clients those of the keys
    // they were told of, and the withheld presses are forgotten.
    void KeyboardGone();
    // Whether the press of a key that is down now was withheld: its repeats follow it.
    bool IsWithheld(uint32_t code) const { return withheldDown_.count(code) != 0; }

    std::vector<FilterKeyRecord> DivertedKeys() const;  // the non-empty slots, in order
    std::size_t clientCount() const { return clients_.size(); }

private:
    struct KeyReport {
        uint32_t code;
        bool pressed;
        bool withheld;
        bool stray;  // a release that was neither withheld nor down at the system
    };
    struct Client {
        bool monitoring = false;
        std::deque<uint32_t> pending;  // next-key request ids, oldest first
        std::deque<std::vector<uint8_t>> queued;
    };

    // The answer, or nullopt for a request left pending.
    std::optional<filterproto::Status> Serve(Client& client, uint32_t requestId, uint32_t code,
                                             const std::vector<uint8_t>& input,
                                             uint32_t outputCapacity);
    void Deliver(ClientId id, Client& client);
    bool SetDivertedKeys(const std::vector<uint8_t>& input);
    bool IsDiverted(uint32_t code) const;
    bool Withhold(uint32_t code, bool pressed);
    void Tell(const KeyReport& key);
    int Report(const std::vector<uint8_t>& record);
    static void StartMonitoring(Client& client);

    IFilterAnswers& answers_;
    IFilterTrace& trace_;
    std::map<ClientId, Client> clients_;
    std::array<FilterKeyRecord, filterproto::kDivertedListSlots> diverted_{};
    std::set<uint32_t> withheldDown_;  // a withheld press keeps its release withheld
    std::set<uint32_t> systemDown_;    // a press the system saw keeps its release there too
    bool holdingReports_ = false;
    std::vector<KeyReport> heldReports_;
};

}  // namespace drivercore
