/*
 * Records every key the channel delivers, under a mutex. WaitFor blocks on the condition variable
 * until an entry not yet scanned matches, or until kPatience passes.
 */
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "GuestSupport.h"

namespace guest {

// The program's observer: every key event the channel hands it.
class KeyLog {
public:
    int32_t OnKey(uint16_t page, uint16_t usage, bool pressed) {
        std::lock_guard lock(mutex_);
        // Page and usage are packed as page<<16|usage, so page 0x07 and usage 0x04 give 0x70004.
        keys_.emplace_back(uint32_t{page} << 16 | usage, pressed);
        changed_.notify_all();
        return 0;
    }
    bool WaitFor(uint32_t code, bool pressed) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] {
            // seen_ moves past every entry checked, matching or not, so a later wait only sees
            // keys recorded after this match.
            for (; seen_ < keys_.size(); ++seen_) {
                if (keys_[seen_] == std::make_pair(code, pressed)) {
                    ++seen_;
                    return true;
                }
            }
            return false;
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<uint32_t, bool>> keys_;
    std::size_t seen_ = 0;
};

}  // namespace guest
