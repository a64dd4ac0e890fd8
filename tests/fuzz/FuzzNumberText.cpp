// The number reader of the configuration and data files, against the C library read the way a
// 32-bit strtol/strtoul reads (long is 64 bits here, so the 32-bit limits are applied after).
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/NumberText.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

uint32_t Strtoul32(const std::string& text, int base) {
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    const bool negative = at != std::string::npos && text[at] == '-';
    errno = 0;
    const unsigned long long read = std::strtoull(text.c_str(), nullptr, base);
    if (errno == ERANGE) {
        return std::numeric_limits<uint32_t>::max();
    }
    // strtoull has negated a minus-signed magnitude; undo it to apply the 32-bit limit.
    const unsigned long long magnitude = negative ? 0ull - read : read;
    if (magnitude > std::numeric_limits<uint32_t>::max()) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(negative ? 0ull - magnitude : magnitude);
}

int32_t Strtol32(const std::string& text, int base) {
    const long long read = std::strtoll(text.c_str(), nullptr, base);
    if (read < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    if (read > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    if (size == 0) {
        return 0;
    }
    const int base = data[0] & 1 ? 16 : 10;
    // The C library stops at a NUL; so does the reader, which takes no NUL for a digit.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    FUZZ_CHECK(platform::ParseUnsigned(text, base) == Strtoul32(text, base));
    FUZZ_CHECK(platform::ParseSigned(text, base) == Strtol32(text, base));
    char* end = nullptr;
    std::strtoull(text.c_str(), &end, base);
    FUZZ_CHECK(platform::ReadNumber(text, base).end ==
               static_cast<std::size_t>(end - text.c_str()));

    uint32_t value = 0;
    for (std::size_t i = 1; i < size && i <= 4; ++i) {
        value = value << 8 | data[i];
    }
    FUZZ_CHECK(platform::ParseUnsigned(platform::FormatHex(value), 16) == value);
    return 0;
}
