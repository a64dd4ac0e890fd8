#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace fakes {

// Collects the process's trace lines instead of printing them, for the guard's lifetime.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view line) const;  // one whole trace, as formatted
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace fakes
