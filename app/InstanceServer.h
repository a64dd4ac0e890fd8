#pragma once

#include <QObject>

#include <functional>
#include <list>
#include <memory>

#include "app/SingleInstance.h"

class QSocketNotifier;

// Takes the requests of later starts on the first instance's socket without ever waiting for
// one on the window's thread: each connection is read as its bytes come, and one that has not
// sent its line within a limit is dropped, as is the oldest one waiting when too many wait.
class InstanceServer {
public:
    static constexpr int kRequestLimitMs = 5000;
    static constexpr std::size_t kMaxWaiting = 64;

    using Handler = std::function<void(SingleInstance::Request&)>;

    InstanceServer(SingleInstance& instance, Handler handler);
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

private:
    class Client;

    void AcceptOne();
    void OnReadable(Client* client);
    void Drop(Client* client, const char* why);

    SingleInstance& instance_;
    Handler handler_;
    std::unique_ptr<QSocketNotifier> listener_;
    QObject owner_;               // of the clients; those not yet deleted go with it
    std::list<Client*> clients_;  // oldest first; each deleted soon once out of this list
};
