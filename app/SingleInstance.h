#pragma once

#include <optional>
#include <string>

#include "platform/linux/UniqueFd.h"

// One running instance per user: a lock file held with flock and a Unix socket of the same
// name, both in $XDG_RUNTIME_DIR (else /tmp, with the user id in the names). The first
// instance holds the lock and listens; a later one finds the lock held and asks the first,
// over the socket, to show its window or to carry out a command line. A request is one line;
// the first instance answers, when the request wants an answer, and closes the connection.
class SingleInstance {
public:
    // The request of a plain later start.
    static constexpr char kShowRequest[] = "show\n";

    // One request taken by the first instance, with the connection to answer on.
    struct Request {
        platform::UniqueFd peer;
        std::string line;  // without its line end
    };

    // The folder of the lock and the socket: $XDG_RUNTIME_DIR when it names a directory.
    static std::string RuntimeFolder();
    // The instance name made safe as a file name: characters other than letters, digits, '.',
    // '-' and '_' become '_', at most 64 of them; an empty name becomes "vhidkey". In /tmp the
    // user id is appended, since other users share that folder.
    static std::string FileStem(const std::wstring& instanceName, const std::string& folder);

    enum class Role { kFirst, kLater, kFailed };

    // Takes the lock, or finds it held. The first instance also starts listening.
    Role Acquire(const std::wstring& instanceName);
    Role Acquire(const std::wstring& instanceName, const std::string& folder);

    // First instance: the listening socket, to be watched for readability.
    int ListenFd() const { return listener_.get(); }
    // First instance: takes one waiting connection from this user and reads its line. Never
    // blocks for long: a silent peer, or one of another user, is dropped.
    std::optional<Request> AcceptRequest();
    // First instance: sends the whole answer; the connection closes with the request.
    static bool Answer(const Request& request, const std::string& answer);

    // Later instance: asks the first to show its window; false when nobody answered.
    bool AskFirstToShow() const;
    // Later instance: sends `request` (one line) and answers what the first instance sent
    // back until it closed; nothing when nobody listens or no answer came in time.
    std::optional<std::string> Ask(const std::string& request) const;

    // Lets go of the lock and removes the socket (first instance); also done on destruction.
    void Release();
    ~SingleInstance() { Release(); }

    const std::string& LockPath() const { return lockPath_; }
    const std::string& SocketPath() const { return socketPath_; }

private:
    bool Listen();
    // A connection to the first instance, checked to belong to this user.
    platform::UniqueFd ConnectToFirst() const;

    std::string lockPath_;
    std::string socketPath_;
    platform::UniqueFd lock_;
    platform::UniqueFd listener_;
};
