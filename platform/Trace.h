#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Diagnostic trace lines, printf-formatted, written unbuffered to stderr. Nothing in the
// program depends on them; tests may capture them to check a path was taken.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the stderr sink (an empty function restores it). Used by tests only.
using TraceSink = std::function<void(std::string_view line)>;
void SetTraceSink(TraceSink sink);

}  // namespace platform
