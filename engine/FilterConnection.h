#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/EventFd.h"
#include "platform/FrameCodec.h"
#include "platform/linux/UniqueFd.h"

// One connection to the filter driver's control socket. Several threads may have requests
// pending on it at once. There is no reader thread: each waiter watches the socket too, and
// whichever finds it readable reads it and hands every answer to the request with its id. The
// monitor thread, nearly always the one waiting, so wakes with its own key event in hand
// rather than through another thread.
class FilterConnection {
public:
    struct Answer {
        uint8_t status = 0;
        std::vector<uint8_t> output;
    };

    // nullptr when nobody listens at `socketPath`.
    static std::shared_ptr<FilterConnection> Connect(const std::string& socketPath);

    explicit FilterConnection(platform::UniqueFd socket);
    ~FilterConnection();
    FilterConnection(const FilterConnection&) = delete;
    FilterConnection& operator=(const FilterConnection&) = delete;

    // How long a frame may take to get into the socket. A driver that stops reading must not
    // hold a caller (StopMonitor, say) for ever; a frame cut short ends the connection.
    static constexpr int kSendTimeoutMs = 1000;

    // Sends one request and waits for its answer, for `cancel`, for the connection to end or
    // for `answerTimeoutMs` (negative: no limit). The cancel event is reset once the request is
    // out; `abandon`, asked right after, covers a cancel set before that reset. A cancelled or
    // timed-out request is withdrawn at the driver.
    std::optional<Answer> Transact(uint32_t code, const uint8_t* input, uint32_t inputLength,
                                   uint32_t outputCapacity, EventFd& cancel,
                                   const std::function<bool()>& abandon, int answerTimeoutMs);
    // Ends every wait on the connection; later requests fail at once.
    void Shutdown();
    // False once the driver hung up or the connection was shut down.
    bool Alive();

private:
    struct Pending {
        explicit Pending(EventFd event) : done(std::move(event)) {}
        EventFd done;           // set when another waiter read the answer, or at the end
        bool doneSet = false;   // whether `done` was set, so that recycling reads it only then
        bool finished = false;  // answered, or the connection ended
        std::optional<Answer> answer;
    };
    // A waiter's event is kept for the next request: no descriptor made and closed per key.
    static constexpr std::size_t kMaxSpareEvents = 4;

    std::shared_ptr<Pending> Register(uint32_t& id);
    EventFd TakeSpareEvent();  // under pendingMutex_
    void Recycle(Pending& pending);
    void Forget(uint32_t id);
    void Withdraw(uint32_t id);
    bool Send(const std::vector<uint8_t>& body);
    bool AwaitAnswer(const Pending& pending, EventFd& cancel, int answerTimeoutMs);
    static void SetDone(Pending& pending);  // under pendingMutex_
    bool Finished(const Pending& pending);
    void ReadAvailable(const Pending& waiter);
    bool Deliver(const std::vector<uint8_t>& body, const Pending& waiter);
    void FailAll();

    platform::UniqueFd socket_;
    std::mutex sendMutex_;
    std::mutex pendingMutex_;
    std::map<uint32_t, std::shared_ptr<Pending>> pending_;
    std::vector<EventFd> spareEvents_;
    uint32_t nextId_ = 1;
    bool closed_ = false;
    std::mutex readMutex_;  // one reader at a time, for frames_
    platform::FrameReader frames_;
};
