#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

// The (pointer, value) pair that a thread object carries for the code it runs. Only the first
// non-null pointer is kept: a later call would swap the data under a running worker.
class ThreadData {
public:
    virtual ~ThreadData() = default;

    // Always 0.
    virtual int32_t SetData(void* pointer, int32_t value) {
        std::lock_guard lock(mutex_);
        if (!pair_ && pointer) {
            pair_.emplace(pointer, value);
        }
        return 0;
    }
    void* Data() const {
        std::lock_guard lock(mutex_);
        return pair_ ? pair_->first : nullptr;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::pair<void*, int32_t>> pair_;
};
