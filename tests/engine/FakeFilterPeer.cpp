/*
 * Plays the filter's end of a Unix socket. A server thread accepts clients, splits their bytes
 * into frames and records every request. Each request other than kNextKeyEvent gets an immediate
 * empty kCompleted answer, while next-key requests are queued for SendKey to answer in arrival
 * order; a kCancel answers its queued request with kCancelled. All shared state sits under mutex_,
 * every change notifies changed_ for the Wait helpers, and wake_ breaks the poll for shutdown and
 * DropClients.
 */
#include "FakeFilterPeer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/FilterFrames.h"
#include "platform/linux/UnixSocket.h"

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(10);

}  // namespace

// Removes a socket file left by an earlier run so the listener can bind; the thread starts last,
// once the listener exists.
FakeFilterPeer::FakeFilterPeer(std::string socketPath) : path_(std::move(socketPath)) {
    ::unlink(path_.c_str());
    listener_ = platform::ListenUnixSocket(path_);
    server_ = std::thread(&FakeFilterPeer::Serve, this);
}

// stopping_ is set under the lock and wake_ breaks the poll, so join returns before the members
// the thread uses are destroyed.
FakeFilterPeer::~FakeFilterPeer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.Set();
    server_.join();
    ::unlink(path_.c_str());
}

void FakeFilterPeer::Serve() {
    for (;;) {
        // Slot 0 is wake_ and slot 1 the listener, then one slot per client, rebuilt on each pass
        // because clients come and go; poll runs unlocked so SendKey and the Wait helpers can take
        // the lock.
        std::vector<pollfd> fds{{wake_.fd(), POLLIN, 0}, {listener_.get(), POLLIN, 0}};
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            for (auto& [fd, client] : clients_) {
                fds.push_back({fd, POLLIN, 0});
            }
        }
        ::poll(fds.data(), fds.size(), -1);
        // Empties the wake event so the next poll blocks again.
        wake_.Consume();
        {
            std::lock_guard lock(mutex_);
            // After a drop the client descriptors in fds are closed, so their results are skipped
            // and the list is rebuilt.
            if (DropIfAsked()) {
                continue;  // the descriptors polled are gone
            }
        }
        // Called outside the lock because Accept takes the lock itself.
        if (fds[1].revents & POLLIN) {
            Accept();
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // A hang-up or error also sets revents; ReadClient then sees 0 or an error and the
            // client is dropped.
            if (fds[i].revents == 0) {
                continue;
            }
            std::lock_guard lock(mutex_);
            // Only this thread erases clients, so the polled fd is still in clients_.
            Client& client = clients_.at(fds[i].fd);
            if (!ReadClient(client)) {
                DropPending(fds[i].fd);
                closed_.push_back(client.number);
                clients_.erase(fds[i].fd);
                changed_.notify_all();
            }
        }
    }
}

void FakeFilterPeer::DropClients() {
    {
        std::lock_guard lock(mutex_);
        dropping_ = true;
    }
    wake_.Set();
}

bool FakeFilterPeer::DropIfAsked() {
    if (!dropping_) {
        return false;
    }
    dropping_ = false;
    for (auto& [fd, client] : clients_) {
        DropPending(fd);
        closed_.push_back(client.number);
    }
    clients_.clear();
    changed_.notify_all();
    return true;
}

void FakeFilterPeer::Accept() {
    // Non-blocking, so a wake without data makes recv fail with EAGAIN instead of stalling the
    // loop.
    const int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    // Numbers run 1, 2, ... in accept order; the Wait helpers and closed_ name clients by them,
    // and 0 means any client.
    Client& client = clients_[fd];
    client.number = ++accepted_;
    client.fd.Reset(fd);
}

bool FakeFilterPeer::ReadClient(Client& client) {
    uint8_t buffer[4096];
    const ssize_t got = ::recv(client.fd.get(), buffer, sizeof buffer, 0);
    // 0 means the client closed and another error drops it; only EAGAIN keeps the client.
    if (got <= 0) {
        return got < 0 && errno == EAGAIN;
    }
    client.frames.Append(buffer, static_cast<std::size_t>(got));
    // One recv may hold several frames or part of one; Next yields only complete bodies, and the
    // rest waits for more bytes.
    while (auto body = client.frames.Next()) {
        Handle(client, *body);
    }
    // Badly formed framing drops the client.
    return !client.frames.bad();
}

void FakeFilterPeer::Handle(Client& client, const std::vector<uint8_t>& body) {
    // Every body starts with a kind byte and a request id; a request goes on with its code, input
    // length, output capacity and input bytes, read in that order.
    platform::BodyReader reader(body);
    const uint8_t kind = reader.U8();
    const uint32_t id = reader.U32();
    if (kind == filterproto::kCancel) {
        const auto it = std::find_if(pendingKeys_.begin(), pendingKeys_.end(), [&](auto& key) {
            return key.fd == client.fd.get() && key.id == id;
        });
        // A cancel whose request is no longer queued gets no answer but is still counted.
        if (it != pendingKeys_.end()) {
            pendingKeys_.erase(it);
            Answer(client.fd.get(), id, filterproto::kCancelled, {});
        }
        ++cancels_;
        changed_.notify_all();
        return;
    }
    // Braced initializers are evaluated left to right, so the code is read before the input
    // length.
    Request request{client.number, id, reader.U32(), {}, 0};
    const uint32_t inputLength = reader.U32();
    request.outputCapacity = reader.U32();
    request.input = reader.Bytes(inputLength);
    requests_.push_back(request);
    if (request.code == filterproto::kNextKeyEvent) {
        pendingKeys_.push_back({client.fd.get(), id});
    } else {
        Answer(client.fd.get(), id, filterproto::kCompleted, {});
    }
    changed_.notify_all();
}

void FakeFilterPeer::DropPending(int fd) {
    // Queued requests of a closed client are removed so that SendKey never answers a gone
    // descriptor.
    std::erase_if(pendingKeys_, [fd](const PendingKey& key) { return key.fd == fd; });
}

void FakeFilterPeer::Answer(int fd, uint32_t id, uint8_t status,
                            const std::vector<uint8_t>& output) {
    // Sends the framed answer with a deadline of 1000 ms; its result is ignored.
    platform::SendAll(fd,
                      platform::EncodeFrame(filterproto::AnswerBody(
                          id, static_cast<filterproto::Status>(status), output)),
                      platform::Deadline::After(1000));
}

// Answers the oldest queued next-key request with the four-byte record, sending under the lock;
// returns false when none is queued.
bool FakeFilterPeer::SendKey(std::array<uint8_t, 4> record) {
    std::lock_guard lock(mutex_);
    if (pendingKeys_.empty()) {
        return false;
    }
    const PendingKey key = pendingKeys_.front();
    pendingKeys_.pop_front();
    Answer(key.fd, key.id, filterproto::kCompleted, {record.begin(), record.end()});
    return true;
}

bool FakeFilterPeer::WaitUntil(const std::function<bool()>& predicate) {
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock on each wake; the result is its last value, false
    // after kWaitLimit.
    return changed_.wait_for(lock, kWaitLimit, predicate);
}

bool FakeFilterPeer::WaitForPendingKey(int connection) {
    return WaitUntil([&] {
        return std::any_of(pendingKeys_.begin(), pendingKeys_.end(), [&](const PendingKey& key) {
            // Queued requests are removed along with their client, so each key.fd is still in
            // clients_.
            return connection == 0 || clients_.at(key.fd).number == connection;
        });
    });
}

bool FakeFilterPeer::WaitForRequests(
    const std::function<bool(const std::vector<Request>&)>& predicate) {
    return WaitUntil([&] { return predicate(requests_); });
}

bool FakeFilterPeer::WaitForCancels(std::size_t count) {
    return WaitUntil([&] { return cancels_ >= count; });
}

bool FakeFilterPeer::WaitForClosed(int connection) {
    // closed_ keeps the number of each client dropped, whether it closed or DropClients removed
    // it.
    return WaitUntil(
        [&] { return std::find(closed_.begin(), closed_.end(), connection) != closed_.end(); });
}

// Returns a copy taken under the lock, since the server thread appends to requests_.
std::vector<FakeFilterPeer::Request> FakeFilterPeer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeFilterPeer::PendingKeys() const {
    std::lock_guard lock(mutex_);
    return pendingKeys_.size();
}

std::size_t FakeFilterPeer::Cancels() const {
    std::lock_guard lock(mutex_);
    return cancels_;
}
