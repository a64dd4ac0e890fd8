#include "engine/FilterConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

#include "platform/FilterFrames.h"
#include "platform/FrameCodec.h"
#include "platform/linux/UnixSocket.h"

std::shared_ptr<FilterConnection> FilterConnection::Connect(const std::string& socketPath) {
    platform::UniqueFd socket = platform::ConnectUnixSocket(socketPath);
    if (!socket.valid()) {
        return nullptr;
    }
    try {
        return std::make_shared<FilterConnection>(std::move(socket));
    } catch (const std::system_error&) {
        return nullptr;  // no thread for the reader
    }
}

FilterConnection::FilterConnection(platform::UniqueFd socket)
    : socket_(std::move(socket)), reader_(&FilterConnection::ReadAnswers, this) {}

FilterConnection::~FilterConnection() {
    Shutdown();
    reader_.join();
}

void FilterConnection::Shutdown() {
    // shutdown() rather than close(): the reader and any waiter still use the descriptor.
    ::shutdown(socket_.get(), SHUT_RDWR);
}

bool FilterConnection::Alive() {
    std::lock_guard lock(pendingMutex_);
    return !closed_;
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
    if (abandon && abandon()) {
        Withdraw(id);
        return std::nullopt;
    }
    pollfd fds[2] = {{pending->done.fd(), POLLIN, 0}, {cancel.fd(), POLLIN, 0}};
    while (::poll(fds, 2, answerTimeoutMs) < 0 && errno == EINTR) {
    }
    if (!(fds[0].revents & POLLIN)) {
        if (fds[1].revents & POLLIN) {
            cancel.Consume();
        }
        Withdraw(id);
        return std::nullopt;
    }
    std::lock_guard lock(pendingMutex_);
    return std::move(pending->answer);
}

std::shared_ptr<FilterConnection::Pending> FilterConnection::Register(uint32_t& id) {
    auto pending = std::make_shared<Pending>();
    if (!pending->done.valid()) {
        return nullptr;
    }
    std::lock_guard lock(pendingMutex_);
    if (closed_) {
        return nullptr;
    }
    id = nextId_++;
    pending_[id] = pending;
    return pending;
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

void FilterConnection::ReadAnswers() {
    platform::FrameReader frames;
    uint8_t buffer[4096];
    for (;;) {
        pollfd fd{socket_.get(), POLLIN, 0};
        if (::poll(&fd, 1, -1) < 0 && errno != EINTR) {
            break;
        }
        const ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            break;
        }
        if (got > 0) {
            frames.Append(buffer, static_cast<std::size_t>(got));
        }
        bool broken = frames.bad();
        while (auto body = frames.Next()) {
            broken = broken || !Deliver(*body);
        }
        if (broken) {
            break;
        }
    }
    FailAll();
}

bool FilterConnection::Deliver(const std::vector<uint8_t>& body) {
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
        it->second->answer = Answer{status, std::move(output)};
        it->second->done.Set();
        pending_.erase(it);
    }
    return true;
}

void FilterConnection::FailAll() {
    std::lock_guard lock(pendingMutex_);
    closed_ = true;
    for (auto& [id, pending] : pending_) {
        pending->done.Set();
    }
    pending_.clear();
}
