/*
 * Reads an optionally signed decimal or hexadecimal number from narrow or wide text into a
 * NumberRead. UnsignedValue and SignedValue then interpret its sign, magnitude and clamp flag, and
 * the Parse wrappers chain both steps. FormatHex goes the other way.
 */
#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace platform {
namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool HasHexPrefix(std::string_view text, std::size_t pos) {
    // The prefix counts only with a hex digit after it, so "0x" alone reads the digit 0 with end
    // 1.
    return pos + 2 < text.size() && text[pos] == '0' &&
           (text[pos + 1] == 'x' || text[pos + 1] == 'X') && IsHexDigit(text[pos + 2]);
}

}  // namespace

NumberRead ReadNumber(std::string_view text, int base) {
    NumberRead read;
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos])) {
        ++pos;
    }
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        read.negative = text[pos] == '-';
        ++pos;
    }
    // Example: "  -0x1F" with base 0 skips two spaces and the sign, then the prefix, and reads 1F
    // as 31 with end 7.
    const bool prefixed = base != 10 && HasHexPrefix(text, pos);
    if (prefixed) {
        pos += 2;
    }
    const int digitBase = prefixed || base == 16 ? 16 : 10;
    // from_chars passes over every digit even when the number does not fit, so a megabyte of
    // digits costs one pass and the end is right.
    const char* first = text.data() + pos;
    const auto [last, error] =
        std::from_chars(first, text.data() + text.size(), read.magnitude, digitBase);
    // No digit: the empty result drops the sign as well, leaving end 0.
    if (error == std::errc::invalid_argument) {
        return NumberRead{};
    }
    if (error == std::errc::result_out_of_range) {
        read.clamped = true;
        read.magnitude = std::numeric_limits<uint32_t>::max();
    }
    read.end = static_cast<std::size_t>(last - text.data());
    return read;
}

NumberRead ReadNumber(std::wstring_view text, int base) {
    // One narrow character per wide one keeps end valid as an index into the wide text; non-ASCII
    // becomes DEL, which stops the read.
    std::string narrow(text.size(), '\x7f');
    std::transform(text.begin(), text.end(), narrow.begin(),
                   [](wchar_t c) { return c >= 0 && c < 0x80 ? static_cast<char>(c) : '\x7f'; });
    return ReadNumber(narrow, base);
}

uint32_t UnsignedValue(const NumberRead& read) {
    if (read.clamped) {
        return std::numeric_limits<uint32_t>::max();
    }
    // Unsigned negation wraps modulo 2^32: "-31" gives 0xFFFFFFE1.
    return read.negative ? 0u - read.magnitude : read.magnitude;
}

int32_t SignedValue(const NumberRead& read) {
    // Widening to 64 bits lets -2147483648 through exactly, while 2147483648 clamps to INT32_MAX.
    const auto magnitude = static_cast<int64_t>(read.magnitude);
    const int64_t value = read.negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

uint32_t ParseUnsigned(std::string_view text, int base) {
    return UnsignedValue(ReadNumber(text, base));
}

int32_t ParseSigned(std::string_view text, int base) {
    return SignedValue(ReadNumber(text, base));
}

std::optional<uint32_t> ParseExactUnsigned(std::string_view text, int base) {
    // The first-character check refuses the leading space and signs that ReadNumber would skip.
    if (text.empty() || !IsHexDigit(text[0])) {
        return std::nullopt;
    }
    const NumberRead read = ReadNumber(text, base);
    if (read.clamped || read.end != text.size()) {
        return std::nullopt;
    }
    return read.magnitude;
}

std::string FormatHex(uint32_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string reversed;
    // A do-while, so zero still writes "0"; digits come out lowest first and are reversed on
    // return.
    do {
        reversed.push_back(kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return {reversed.rbegin(), reversed.rend()};
}

}  // namespace platform
