#include "platform/SocketHidServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/FrameCodec.h"
#include "platform/SocketHidAnswer.h"
#include "platform/SocketHidMessages.h"
#include "platform/SocketHidProtocol.h"
#include "platform/Trace.h"
#include "platform/linux/UnixSocket.h"

namespace platform {
namespace {

// A device serves a handful of programs; more connections than this are refused.
constexpr std::size_t kMaxClients = 64;
// How long accepting rests when the process is out of descriptors.
constexpr std::chrono::milliseconds kAcceptPause{100};

// One connected client. Its requests are read only while no reply is waiting to be sent, so
// a client that sends without reading cannot make the server buffer without bound.
class Client {
public:
    explicit Client(UniqueFd fd) : fd_(std::move(fd)) {}

    int fd() const { return fd_.get(); }
    bool wrote() const { return wrote_; }
    short events() const { return pending_.empty() ? POLLIN : POLLOUT; }

    // Reads, answers and sends what it can; false when the client must be dropped.
    bool Serve(short revents, const SocketHidIdentity& identity, ISocketHidBehaviour& behaviour) {
        // A hang-up may come without POLLOUT: sending then fails and drops the client.
        if (!pending_.empty() && !Flush()) {
            return false;
        }
        if (pending_.empty() && (revents & (POLLIN | POLLHUP | POLLERR)) && !Receive()) {
            return false;
        }
        return AnswerQueued(identity, behaviour);
    }

private:
    // One read per wake-up: a client that streams without pause cannot keep the server in
    // a read loop or grow the buffer faster than its frames are answered.
    bool Receive() {
        uint8_t chunk[4096];
        ssize_t got = 0;
        do {
            got = ::recv(fd_.get(), chunk, sizeof chunk, 0);
        } while (got < 0 && errno == EINTR);
        if (got > 0) {
            reader_.Append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        return got < 0 && errno == EAGAIN;
    }

    bool AnswerQueued(const SocketHidIdentity& identity, ISocketHidBehaviour& behaviour) {
        while (pending_.empty()) {
            std::optional<std::vector<uint8_t>> request = reader_.Next();
            if (!request) {
                return !reader_.bad();
            }
            wrote_ = wrote_ || (!request->empty() && (*request)[0] == sockhid::kWrite);
            std::optional<std::vector<uint8_t>> reply =
                AnswerSocketHidRequest(*request, identity, behaviour);
            if (!reply) {
                return false;
            }
            pending_ = EncodeFrame(*reply);
            if (!Flush()) {
                return false;
            }
        }
        return true;
    }

    bool Flush() {
        while (!pending_.empty()) {
            const ssize_t sent = ::send(fd_.get(), pending_.data(), pending_.size(), MSG_NOSIGNAL);
            if (sent > 0) {
                pending_.erase(pending_.begin(), pending_.begin() + sent);
            } else if (sent < 0 && errno == EINTR) {
                continue;
            } else {
                return sent < 0 && errno == EAGAIN;
            }
        }
        return true;
    }

    UniqueFd fd_;
    FrameReader reader_;
    std::vector<uint8_t> pending_;
    bool wrote_ = false;
};

}  // namespace

struct SocketHidServer::Impl {
    Impl(std::string socketPath, SocketHidIdentity deviceIdentity,
         ISocketHidBehaviour& deviceBehaviour)
        : path(std::move(socketPath)),
          identity(std::move(deviceIdentity)),
          behaviour(deviceBehaviour) {}

    bool Listen();
    void Run();
    void AcceptAll();
    void ServeClients(const std::vector<pollfd>& polled);
    bool AnyWriter() const;
    void RemoveSocketFile() const;

    const std::string path;
    const SocketHidIdentity identity;
    ISocketHidBehaviour& behaviour;

    std::mutex control;  // Start and Stop
    std::atomic<bool> isRunning{false};
    UniqueFd listener;
    UniqueFd wake;
    ino_t socketInode = 0;
    std::thread thread;
    std::vector<std::unique_ptr<Client>> clients;  // server thread only
    // Accepting rests until then after the process ran out of descriptors (server thread).
    std::chrono::steady_clock::time_point acceptResumes{};
};

// Listens under a temporary name and renames it into place, so the socket file appears only
// once it accepts: a watcher that connects the moment the file shows up is never refused.
bool SocketHidServer::Impl::Listen() {
    if (IsStaleSocket(path)) {
        ::unlink(path.c_str());
    }
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0) {
        return false;  // a live device or some other file: not ours to replace
    }
    const std::string temporary = path + ".starting";
    ::unlink(temporary.c_str());
    listener = ListenUnixSocket(temporary);
    if (!listener.valid()) {
        return false;
    }
    // Keystrokes pass through the virtual device: only this user (and root) may connect.
    if (::chmod(temporary.c_str(), 0600) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0 ||
        ::lstat(path.c_str(), &status) != 0) {
        ::unlink(temporary.c_str());
        listener.Reset();
        return false;
    }
    socketInode = status.st_ino;
    return true;
}

void SocketHidServer::Impl::Run() {
    std::vector<pollfd> polled;
    for (;;) {
        const bool resting = std::chrono::steady_clock::now() < acceptResumes;
        polled.assign(
            {{wake.get(), POLLIN, 0}, {listener.get(), resting ? short{0} : short{POLLIN}, 0}});
        for (const auto& client : clients) {
            polled.push_back({client->fd(), client->events(), 0});
        }
        const int timeout = resting ? static_cast<int>(kAcceptPause.count()) : -1;
        if (::poll(polled.data(), polled.size(), timeout) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (polled[0].revents != 0) {
            break;
        }
        ServeClients(polled);
        if (polled[1].revents != 0) {
            AcceptAll();
        }
    }
    // An unplugged device lets go of whatever its writers held.
    if (AnyWriter()) {
        behaviour.OnLastWriterGone();
    }
    clients.clear();
}

void SocketHidServer::Impl::ServeClients(const std::vector<pollfd>& polled) {
    std::vector<std::unique_ptr<Client>> kept;
    kept.reserve(clients.size());
    bool writerLeft = false;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const short revents = polled[i + 2].revents;
        if (revents == 0 || clients[i]->Serve(revents, identity, behaviour)) {
            kept.push_back(std::move(clients[i]));
        } else {
            writerLeft = writerLeft || clients[i]->wrote();
        }
    }
    clients = std::move(kept);
    if (writerLeft && !AnyWriter()) {
        behaviour.OnLastWriterGone();
    }
}

bool SocketHidServer::Impl::AnyWriter() const {
    return std::any_of(clients.begin(), clients.end(),
                       [](const std::unique_ptr<Client>& client) { return client->wrote(); });
}

void SocketHidServer::Impl::AcceptAll() {
    for (;;) {
        const int fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (OutOfDescriptors(errno)) {
                acceptResumes = std::chrono::steady_clock::now() + kAcceptPause;
            }
            return;
        }
        UniqueFd connection(fd);
        if (clients.size() >= kMaxClients || !PeerIsUserOrRoot(fd)) {
            continue;  // refused: the connection closes at once
        }
        clients.push_back(std::make_unique<Client>(std::move(connection)));
    }
}

// Another server may have taken the name since: only the file we created is removed.
void SocketHidServer::Impl::RemoveSocketFile() const {
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0 && status.st_ino == socketInode) {
        ::unlink(path.c_str());
    }
}

SocketHidServer::SocketHidServer(std::string socketPath, SocketHidIdentity identity,
                                 ISocketHidBehaviour& behaviour)
    : impl_(std::make_unique<Impl>(std::move(socketPath), std::move(identity), behaviour)) {}

SocketHidServer::~SocketHidServer() {
    Stop();
}

bool SocketHidServer::Start() {
    std::lock_guard lock(impl_->control);
    if (impl_->isRunning) {
        return true;
    }
    if (sockhid::EncodeInfo(impl_->identity).size() > kMaxFrameBody) {
        return false;
    }
    impl_->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!impl_->wake.valid() || !impl_->Listen()) {
        impl_->wake.Reset();
        return false;
    }
    impl_->isRunning = true;
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
    return true;
}

void SocketHidServer::Stop() {
    std::lock_guard lock(impl_->control);
    if (!impl_->isRunning) {
        return;
    }
    const uint64_t one = 1;
    if (::write(impl_->wake.get(), &one, sizeof one) < 0) {
        Trace("SocketHidServer: cannot wake the server thread\n");
    }
    impl_->thread.join();
    impl_->RemoveSocketFile();
    impl_->listener.Reset();
    impl_->wake.Reset();
    impl_->isRunning = false;
}

bool SocketHidServer::running() const {
    return impl_->isRunning;
}

}  // namespace platform
