#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/OrderedWorker.h"

namespace platform {

// Where whole data files are written, each replaced atomically (see AtomicFile.h). Files reach
// the disk in the order they were handed in (a save replaced by a later one of the same file
// not at all); a failed write is traced.
class IFileSaver {
public:
    virtual ~IFileSaver() = default;
    // False when the bytes are known not to have reached `path`; a saver that writes later
    // answers true once it holds them.
    virtual bool Save(std::string path, std::string bytes) = 0;
    // Returns once everything handed in so far is written (or failed): before anything reads
    // the files back or copies them.
    virtual void Flush() = 0;
};

// Writes on the caller's thread and answers how the write went.
class ImmediateFileSaver final : public IFileSaver {
public:
    static ImmediateFileSaver& Instance();

    bool Save(std::string path, std::string bytes) override;
    void Flush() override {}
};

// Writes on a worker thread of its own, so that the disk's flushes never hold the thread that
// saves. A save of a path whose earlier save still waits takes that one's place: the earlier
// bytes are never written after the later ones, and a quick run of changes ends in one write.
class BackgroundFileSaver final : public IFileSaver {
public:
    using Write = std::function<bool(const std::string& path, std::string_view bytes)>;

    // `write` replaces the atomic write in tests.
    explicit BackgroundFileSaver(Write write = DefaultWrite());
    // Writes what is still queued first: a change made right before the end is not lost.
    ~BackgroundFileSaver() override = default;

    // Always true: a failure comes later, traced.
    bool Save(std::string path, std::string bytes) override;
    void Flush() override { worker_.Flush(); }

    // Test hook: saves wait until the next Flush, so a test can queue several.
    void HoldForTesting() { worker_.Hold(); }

private:
    static Write DefaultWrite();
    void WriteIfLatest(const std::string& path, uint64_t ticket, std::string_view bytes);

    Write write_;
    std::mutex mutex_;
    uint64_t nextTicket_ = 0;
    // The latest save of each path still waiting; an older one finds itself replaced.
    std::unordered_map<std::string, uint64_t> latest_;
    OrderedWorker worker_;  // last: it ends first and writes what is queued while the rest lives
};

}  // namespace platform
