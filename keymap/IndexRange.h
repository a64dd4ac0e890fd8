#pragma once

#include <cstddef>
#include <cstdint>

namespace keymap {

// Indices are signed, but a range check compares them as unsigned numbers with the count, so
// every negative index is out of range.
inline bool IndexInRange(int32_t index, std::size_t count) {
    return static_cast<uint32_t>(index) < count;
}

}  // namespace keymap
