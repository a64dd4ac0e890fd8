#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/HidPlatform.h"

namespace platform {

// What a HID report descriptor says about its top-level collections: usage page, usage and
// report byte lengths counted the Windows way (see HidCaps).
struct ReportDescriptorInfo {
    std::vector<HidCaps> collections;  // the top-level collections, in descriptor order
    // False when parsing stopped at a fault: `collections` then holds only the top-level
    // collections that were closed before it, and `error` says what was wrong.
    bool complete = true;
    std::string error;
};

// Bounded against hostile input: absurd counts and sizes, deep nesting, items cut short and
// unbalanced collections end the parse with a fault, never with a crash or an overflow.
ReportDescriptorInfo ParseReportDescriptor(const uint8_t* data, std::size_t length);
inline ReportDescriptorInfo ParseReportDescriptor(const std::vector<uint8_t>& descriptor) {
    return ParseReportDescriptor(descriptor.data(), descriptor.size());
}

// The capabilities of one top-level collection (zero-based); nullopt when there is no such
// collection among those the parse could read.
std::optional<HidCaps> TopLevelCollectionCaps(const std::vector<uint8_t>& descriptor,
                                              std::size_t index);

}  // namespace platform
