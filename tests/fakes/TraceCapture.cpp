/*
 * Captures trace output into a list while an instance lives: construction installs a sink that
 * appends each line under the mutex, and destruction installs an empty sink.
 */
#include "fakes/TraceCapture.h"

#include <algorithm>

#include "platform/Trace.h"

namespace fakes {

TraceCapture::TraceCapture() {
    platform::SetTraceSink([this](std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    });
}

TraceCapture::~TraceCapture() {
    platform::SetTraceSink({});
}

std::vector<std::string> TraceCapture::Lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock.
    return lines_;
}

bool TraceCapture::Contains(std::string_view line) const {
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void TraceCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace fakes
