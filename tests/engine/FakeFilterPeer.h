#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/EventFd.h"
#include "platform/FrameCodec.h"
#include "platform/linux/UniqueFd.h"

// The driver side of the filter socket, for tests: it answers every request at once except
// key-event requests, which stay pending until the test sends a key or the client cancels.
class FakeFilterPeer {
public:
    struct Request {
        int connection = 0;  // 1 for the first client accepted, 2 for the second, ...
        uint32_t id = 0;
        uint32_t code = 0;
        std::vector<uint8_t> input;
        uint32_t outputCapacity = 0;
    };

    // Listens at `socketPath` (removing a stale file first).
    explicit FakeFilterPeer(std::string socketPath);
    ~FakeFilterPeer();
    FakeFilterPeer(const FakeFilterPeer&) = delete;
    FakeFilterPeer& operator=(const FakeFilterPeer&) = delete;

    bool listening() const { return listener_.valid(); }

    // Completes the oldest pending key-event request with the 4-byte record; false when none
    // is pending.
    bool SendKey(std::array<uint8_t, 4> record);
    // Waits (generously) until a key-event request is pending, on `connection` when non-zero.
    bool WaitForPendingKey(int connection = 0);
    // Waits until `predicate` holds over the requests seen so far.
    bool WaitForRequests(const std::function<bool(const std::vector<Request>&)>& predicate);
    bool WaitForCancels(std::size_t count);
    bool WaitForClosed(int connection);
    // Hangs up on every client, as a restarting driver does, and goes on listening.
    void DropClients();
    std::vector<Request> Requests() const;
    std::size_t PendingKeys() const;
    std::size_t Cancels() const;

private:
    struct Client {
        int number = 0;
        platform::UniqueFd fd;
        platform::FrameReader frames;
    };
    struct PendingKey {
        int fd = -1;
        uint32_t id = 0;
    };

    void Serve();
    // Closes every client when asked to (mutex_ held); true when it did.
    bool DropIfAsked();
    void Accept();
    bool ReadClient(Client& client);
    void Handle(Client& client, const std::vector<uint8_t>& body);
    void DropPending(int fd);
    void Answer(int fd, uint32_t id, uint8_t status, const std::vector<uint8_t>& output);
    bool WaitUntil(const std::function<bool()>& predicate);

    std::string path_;
    platform::UniqueFd listener_;
    EventFd wake_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Client> clients_;
    std::deque<PendingKey> pendingKeys_;
    std::vector<Request> requests_;
    std::vector<int> closed_;
    std::size_t cancels_ = 0;
    int accepted_ = 0;
    bool stopping_ = false;
    bool dropping_ = false;
    std::thread server_;
};
