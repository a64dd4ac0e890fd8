#include "platform/NumberText.h"

#include <algorithm>
#include <limits>

namespace platform {
namespace {

struct ParsedNumber {
    bool negative = false;
    bool overflow = false;  // the magnitude passed 32 bits; it then holds the first such value
    uint64_t magnitude = 0;
};

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 99;
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t SkipHexPrefix(std::string_view text, std::size_t pos) {
    const bool prefixed = pos + 2 < text.size() && text[pos] == '0' &&
                          (text[pos + 1] == 'x' || text[pos + 1] == 'X') &&
                          DigitValue(text[pos + 2]) < 16;
    return prefixed ? pos + 2 : pos;
}

ParsedNumber Parse(std::string_view text, int base) {
    ParsedNumber number;
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos])) {
        ++pos;
    }
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        number.negative = text[pos] == '-';
        ++pos;
    }
    if (base == 16) {
        pos = SkipHexPrefix(text, pos);
    }
    constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
    // Stops accumulating once past 32 bits, so a megabyte of digits costs one pass and no
    // arithmetic overflow.
    for (; pos < text.size() && DigitValue(text[pos]) < base; ++pos) {
        if (!number.overflow) {
            number.magnitude = number.magnitude * base + DigitValue(text[pos]);
            number.overflow = number.magnitude > kLimit;
        }
    }
    return number;
}

}  // namespace

uint32_t ParseUnsigned(std::string_view text, int base) {
    const ParsedNumber number = Parse(text, base);
    if (number.overflow) {
        return std::numeric_limits<uint32_t>::max();
    }
    const auto magnitude = static_cast<uint32_t>(number.magnitude);
    return number.negative ? 0u - magnitude : magnitude;
}

int32_t ParseSigned(std::string_view text, int base) {
    // Accumulation stops just past 32 bits, so the magnitude always fits and clamps correctly.
    const ParsedNumber number = Parse(text, base);
    const auto magnitude = static_cast<int64_t>(number.magnitude);
    const int64_t value = number.negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

std::string FormatHex(uint32_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string reversed;
    do {
        reversed.push_back(kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return {reversed.rbegin(), reversed.rend()};
}

}  // namespace platform
