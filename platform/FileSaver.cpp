/*
 * Two savers for whole data files. ImmediateFileSaver writes atomically on the calling thread.
 * BackgroundFileSaver gives each Save a rising ticket, records it under mutex_ as its path's
 * latest, and posts a task to its worker. The task writes only while its ticket is still the
 * latest, so a superseded save is skipped.
 */
#include "platform/FileSaver.h"

#include <utility>

#include "platform/AtomicFile.h"

namespace platform {

ImmediateFileSaver& ImmediateFileSaver::Instance() {
    static ImmediateFileSaver saver;
    return saver;
}

bool ImmediateFileSaver::Save(std::string path, std::string bytes) {
    return WriteFileAtomically(path, bytes);
}

BackgroundFileSaver::BackgroundFileSaver(Write write) : write_(std::move(write)) {}

BackgroundFileSaver::Write BackgroundFileSaver::DefaultWrite() {
    return [](const std::string& path, std::string_view bytes) {
        return WriteFileAtomically(path, bytes);
    };
}

bool BackgroundFileSaver::Save(std::string path, std::string bytes) {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        // Tickets only grow, so a later save of the same path always replaces the earlier entry.
        ticket = ++nextTicket_;
        latest_[path] = ticket;
    }
    worker_.Post([this, path = std::move(path), ticket, bytes = std::move(bytes)] {
        WriteIfLatest(path, ticket, bytes);
    });
    return true;
}

void BackgroundFileSaver::WriteIfLatest(const std::string& path, uint64_t ticket,
                                        std::string_view bytes) {
    {
        std::lock_guard lock(mutex_);
        const auto latest = latest_.find(path);
        if (latest == latest_.end() || latest->second != ticket) {
            return;  // a later save of the file waits behind this one
        }
        // Erasing keeps latest_ to saves still waiting. A Save that arrives during the write below
        // adds its own entry and its own task.
        latest_.erase(latest);
    }
    // The write runs outside the lock, so a Save is never held up by the disk.
    write_(path, bytes);
}

}  // namespace platform
