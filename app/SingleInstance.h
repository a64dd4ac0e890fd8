#pragma once

#include <optional>
#include <string>

#include "app/FolderLock.h"
#include "platform/linux/UniqueFd.h"

// One running instance per user: a lock file held with flock and a Unix socket of the same
// name, both in the user's runtime folder (RuntimeFolder()). The first instance holds the lock
// and listens; a later one finds the lock held and asks the first, over the socket, to show its
// window or to carry out a command line. A request is one line; the first instance answers,
// when the request wants an answer, and closes the connection.
//
// A command line carried out with no instance running holds the same lock while it changes the
// files, but it does not listen: a start that finds the lock held and nobody listening waits
// for the holder to end, and becomes the first instance then.
class SingleInstance {
public:
    // The request of a plain later start.
    static constexpr char kShowRequest[] = "show\n";
    // How long a later start waits for a holder of the lock that does not listen.
    static constexpr int kWaitForHolderMs = 10000;

    // One request taken by the first instance, with the connection to answer on.
    struct Request {
        platform::UniqueFd peer;
        std::string line;  // without its line end
    };

    // Whether the process that takes the lock answers later starts (the program) or only holds
    // the files for a moment (a command line with no program running).
    enum class Mode { kInstance, kCommand };

    // The folder of the lock and the socket: $XDG_RUNTIME_DIR when it names a directory, else a
    // folder of this user's own, "vhidkey-<uid>" in $TMPDIR (else /tmp), made with mode 0700.
    // Acquire() refuses it unless it is this user's and nobody else may write it.
    static std::string RuntimeFolder();
    // The instance name made safe as a file name: characters other than letters, digits, '.',
    // '-' and '_' become '_', at most 64 of them; an empty name becomes "vhidkey".
    static std::string FileStem(const std::wstring& instanceName);

    // kLater: the first instance was reached and listens; kUnanswered: the lock stayed held
    // and nobody listened for `waitMs`; kFailed: the lock cannot be trusted or taken (traced).
    enum class Role { kFirst, kLater, kFailed, kUnanswered };

    // Takes the lock, or reaches the instance that holds it. The first instance also starts
    // listening.
    Role Acquire(const std::wstring& instanceName, Mode mode);
    Role Acquire(const std::wstring& instanceName, const std::string& folder, Mode mode,
                 int waitMs = kWaitForHolderMs);

    // First instance: the listening socket, to be watched for readability.
    int ListenFd() const { return listener_.get(); }
    // First instance: one waiting connection, non-blocking; invalid when none waits or when it
    // comes from another user (traced and closed).
    platform::UniqueFd AcceptPeer();
    // First instance: sends the whole answer; the connection closes with the request.
    static bool Answer(const Request& request, const std::string& answer);

    // Later instance: asks the first to show its window; false when the request was not taken.
    bool AskFirstToShow();
    // Later instance: sends `request` (one line) and answers what the first instance sent
    // back until it closed; nothing when it could not be sent or no answer came in time.
    std::optional<std::string> Ask(const std::string& request);

    // Lets go of the lock and removes the socket (first instance); also done on destruction.
    void Release();
    ~SingleInstance() { Release(); }

    const std::string& LockPath() const { return lock_.Path(); }
    const std::string& SocketPath() const { return socketPath_; }

private:
    bool Listen();
    // A connection to the first instance, checked to belong to this user.
    platform::UniqueFd ConnectToFirst() const;

    std::string socketPath_;
    FolderLock lock_;
    platform::UniqueFd listener_;
    platform::UniqueFd first_;  // a later instance's connection to the first
};
