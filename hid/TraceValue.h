#pragma once

#include <cstdint>

// Traces print handles and buffers as 32-bit values the way the system always logged them;
// a handle that is absent prints as the invalid handle value.
constexpr uint32_t kInvalidHandleTraceValue = 0xFFFFFFFFu;

inline uint32_t TraceValue(const void* pointer) {
    return pointer ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer))
                   : kInvalidHandleTraceValue;
}
