#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The one number reader of the system: configuration and data files, layouts, sysfs, command
// lines and sockets all read numbers through it. It reads the way a 32-bit strtol/strtoul
// does, forgiving the way hand-edited files need: leading white space and a sign are accepted,
// reading stops at the first character that is not a digit of the base (so "12ab" reads 12 in
// decimal), and base 16 accepts a "0x" prefix. Base 0 reads hexadecimal after "0x" and
// decimal otherwise (never octal). Nothing here throws or depends on the locale.
//
// Overflow: digits past 32 bits clamp. The magnitude then holds 0xFFFFFFFF and `clamped` says
// so; the signed reading clamps to the nearest int32 limit. Only `ParseExactUnsigned` refuses
// a clamped number, for input typed by a person, where a wrong number must not pass unseen.
struct NumberRead {
    bool negative = false;
    bool clamped = false;
    uint32_t magnitude = 0;
    std::size_t end = 0;  // just past the last digit; 0 when no digit was read
};

NumberRead ReadNumber(std::string_view text, int base);
// Characters outside ASCII are neither digits nor white space.
NumberRead ReadNumber(std::wstring_view text, int base);

// As strtoul: a negative number wraps around ("-1" reads 0xFFFFFFFF, which a signed field
// reads back as -1).
uint32_t UnsignedValue(const NumberRead& read);
// As strtol: values out of range read as the nearest limit.
int32_t SignedValue(const NumberRead& read);

// No digit reads 0.
uint32_t ParseUnsigned(std::string_view text, int base);
int32_t ParseSigned(std::string_view text, int base = 10);

// The whole text is digits of the base (base 0 and 16: after an optional "0x"), without white
// space or sign, and the number fits 32 bits; nothing otherwise.
std::optional<uint32_t> ParseExactUnsigned(std::string_view text, int base);

// Lowercase hexadecimal digits without prefix or leading zeros: 0x70004 gives "70004".
std::string FormatHex(uint32_t value);

}  // namespace platform
