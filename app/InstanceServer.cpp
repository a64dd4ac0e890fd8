/*
 * Accepts connections on the single-instance listening socket and reads their request lines on the
 * window's thread without ever blocking. A notifier on the listener calls AcceptOne, which wraps
 * each peer in a Client with its own read notifier and single-shot timer, and OnReadable feeds the
 * arriving bytes to that client's PendingRequest until the line is complete. Drop is the one way a
 * client leaves: it comes off clients_, its notifier and timer are silenced, and it is deleted
 * later.
 */
#include "app/InstanceServer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include "app/PendingRequest.h"
#include "platform/Trace.h"

// One connection whose request line is still coming.
class InstanceServer::Client : public QObject {
public:
    Client(platform::UniqueFd peer, QObject* owner)
        : QObject(owner), request(std::move(peer)), notifier(request.Fd(), QSocketNotifier::Read) {
        // The limit counts from acceptance, not from the first byte and never restarts, so a peer
        // that trickles bytes is still dropped after kRequestLimitMs.
        limit.setSingleShot(true);
        limit.start(kRequestLimitMs);
    }

    PendingRequest request;
    QSocketNotifier notifier;
    QTimer limit;
};

InstanceServer::InstanceServer(SingleInstance& instance, Handler handler)
    : instance_(instance), handler_(std::move(handler)) {
    if (instance.ListenFd() < 0) {
        return;
    }
    listener_ = std::make_unique<QSocketNotifier>(instance.ListenFd(), QSocketNotifier::Read);
    QObject::connect(listener_.get(), &QSocketNotifier::activated, [this] { AcceptOne(); });
}

void InstanceServer::AcceptOne() {
    platform::UniqueFd peer = instance_.AcceptPeer();
    if (!peer.valid()) {
        return;
    }
    if (clients_.size() >= kMaxWaiting) {
        Drop(clients_.front(), "too many connections wait");
    }
    auto* client = new Client(std::move(peer), &owner_);
    clients_.push_back(client);
    QObject::connect(&client->notifier, &QSocketNotifier::activated,
                     [this, client] { OnReadable(client); });
    QObject::connect(&client->limit, &QTimer::timeout,
                     [this, client] { Drop(client, "no request in time"); });
}

void InstanceServer::OnReadable(Client* client) {
    switch (client->request.ReadAvailable()) {
        case PendingRequest::State::kIncomplete:
            return;
        case PendingRequest::State::kDropped:
            Drop(client, "connection closed or request too long");
            return;
        case PendingRequest::State::kComplete:
            break;
    }
    // Taking the request moves the peer's descriptor out before the client is deleted, and the
    // handler runs only once the client is off the list.
    SingleInstance::Request request = client->request.Take();
    Drop(client, nullptr);
    handler_(request);
}

void InstanceServer::Drop(Client* client, const char* why) {
    if (why) {
        platform::Trace("instance: a connection dropped: %s\n", why);
    }
    clients_.erase(std::find(clients_.begin(), clients_.end(), client));
    // It may be the sender of the signal being handled.
    client->notifier.setEnabled(false);
    client->limit.stop();
    client->deleteLater();
}
