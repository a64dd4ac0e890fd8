#include "engine/FilterConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/FilterFrames.h"
#include "platform/FrameCodec.h"
#include "platform/linux/UnixSocket.h"

std::shared_ptr<FilterConnection> FilterConnection::Connect(const std::string& socketPath) {
    platform::UniqueFd socket = platform::ConnectUnixSocket(socketPath);
    if (!socket.valid()) {
        return nullptr;
    }
    return std::make_shared<FilterConnection>(std::move(socket));
}

FilterConnection::FilterConnection(platform::UniqueFd socket) : socket_(std::move(socket)) {}

FilterConnection::~FilterConnection() {
    Shutdown();
}

void FilterConnection::Shutdown() {
    // shutdown() rather than close(): waiters still poll the descriptor; they see it hang up.
    ::shutdown(socket_.get(), SHUT_RDWR);
}

bool FilterConnection::Alive() {
    {
        std::lock_guard lock(pendingMutex_);
        if (closed_) {
            return false;
        }
    }
    // Nobody may be waiting to notice a hang-up: ask the socket.
    pollfd fd{socket_.get(), POLLIN, 0};
    return ::poll(&fd, 1, 0) >= 0 && !(fd.revents & (POLLHUP | POLLERR | POLLNVAL));
}

std::optional<FilterConnection::Answer> FilterConnection::Transact(
    uint32_t code, const uint8_t* input, uint32_t inputLength, uint32_t outputCapacity,
    EventFd& cancel, const std::function<bool()>& abandon, int answerTimeoutMs) {
    uint32_t id = 0;
    // Without a working cancel event the wait could never be ended from outside.
    const std::shared_ptr<Pending> pending = cancel.valid() ? Register(id) : nullptr;
    if (!pending) {
        return std::nullopt;
    }
    if (!Send(filterproto::RequestBody(id, code, input, inputLength, outputCapacity))) {
        Forget(id);
        return std::nullopt;
    }
    cancel.Reset();
    if ((abandon && abandon()) || !AwaitAnswer(*pending, cancel, answerTimeoutMs)) {
        Withdraw(id);
        Recycle(*pending);
        return std::nullopt;
    }
    std::optional<Answer> answer;
    {
        std::lock_guard lock(pendingMutex_);
        answer = std::move(pending->answer);
    }
    Recycle(*pending);
    return answer;
}

// True once the request is done (answered, or the connection ended); false on cancel or
// time-out.
bool FilterConnection::AwaitAnswer(const Pending& pending, EventFd& cancel, int answerTimeoutMs) {
    const platform::Deadline deadline = platform::Deadline::After(answerTimeoutMs);
    for (;;) {
        pollfd fds[3] = {
            {pending.done.fd(), POLLIN, 0}, {cancel.fd(), POLLIN, 0}, {socket_.get(), POLLIN, 0}};
        const int ready = ::poll(fds, 3, deadline.RemainingMs());
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            return true;
        }
        if (fds[1].revents & POLLIN) {
            cancel.Consume();
            return false;
        }
        if (ready <= 0) {
            return false;
        }
        ReadAvailable(pending);  // may be our answer, another waiter's, or the end
        if (Finished(pending)) {
            return true;
        }
    }
}

void FilterConnection::SetDone(Pending& pending) {
    pending.done.Set();
    pending.doneSet = true;
}

bool FilterConnection::Finished(const Pending& pending) {
    std::lock_guard lock(pendingMutex_);
    return pending.finished;
}

std::shared_ptr<FilterConnection::Pending> FilterConnection::Register(uint32_t& id) {
    std::lock_guard lock(pendingMutex_);
    if (closed_) {
        return nullptr;
    }
    EventFd event = TakeSpareEvent();
    if (!event.valid()) {
        return nullptr;
    }
    auto pending = std::make_shared<Pending>(std::move(event));
    id = nextId_++;
    pending_[id] = pending;
    return pending;
}

EventFd FilterConnection::TakeSpareEvent() {
    if (spareEvents_.empty()) {
        return EventFd();
    }
    EventFd event = std::move(spareEvents_.back());
    spareEvents_.pop_back();
    return event;
}

// The request is out of pending_ by now, so nobody else sets its event any more.
void FilterConnection::Recycle(Pending& pending) {
    std::lock_guard lock(pendingMutex_);
    if (spareEvents_.size() < kMaxSpareEvents) {
        if (pending.doneSet) {
            pending.done.Reset();
        }
        spareEvents_.push_back(std::move(pending.done));
    }
}

void FilterConnection::Forget(uint32_t id) {
    std::lock_guard lock(pendingMutex_);
    pending_.erase(id);
}

void FilterConnection::Withdraw(uint32_t id) {
    Forget(id);
    Send(filterproto::CancelBody(id));
}

bool FilterConnection::Send(const std::vector<uint8_t>& body) {
    std::lock_guard lock(sendMutex_);
    if (platform::SendAll(socket_.get(), platform::EncodeFrame(body),
                          platform::Deadline::After(kSendTimeoutMs))) {
        return true;
    }
    Shutdown();  // part of a frame may be out: the stream is out of step with the driver
    return false;
}

// Reads whatever the socket holds. Another waiter may have read it first: then there is
// nothing, and the caller polls again. `waiter`'s own answer needs no event: it looks.
void FilterConnection::ReadAvailable(const Pending& waiter) {
    std::lock_guard reading(readMutex_);
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (got <= 0) {
            break;  // the driver hung up, or the connection was shut down
        }
        frames_.Append(buffer, static_cast<std::size_t>(got));
        bool broken = frames_.bad();
        while (auto body = frames_.Next()) {
            broken = broken || !Deliver(*body, waiter);
        }
        if (broken) {
            Shutdown();
            break;
        }
        if (got < static_cast<ssize_t>(sizeof buffer)) {
            return;  // all there was; a hang-up shows at the next poll
        }
    }
    FailAll();
}

bool FilterConnection::Deliver(const std::vector<uint8_t>& body, const Pending& waiter) {
    platform::BodyReader reader(body);
    const uint8_t kind = reader.U8();
    const uint32_t id = reader.U32();
    const uint8_t status = reader.U8();
    const uint32_t length = reader.U32();
    std::vector<uint8_t> output = reader.Bytes(length);
    if (!reader.ok() || kind != filterproto::kAnswer) {
        return false;
    }
    std::lock_guard lock(pendingMutex_);
    const auto it = pending_.find(id);
    if (it != pending_.end()) {
        Pending& pending = *it->second;
        pending.answer = Answer{status, std::move(output)};
        pending.finished = true;
        if (&pending != &waiter) {
            SetDone(pending);
        }
        pending_.erase(it);
    }
    return true;
}

void FilterConnection::FailAll() {
    std::lock_guard lock(pendingMutex_);
    closed_ = true;
    for (auto& [id, pending] : pending_) {
        pending->finished = true;
        SetDone(*pending);
    }
    pending_.clear();
}
