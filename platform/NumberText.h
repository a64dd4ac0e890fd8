#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Number parsing for the configuration and data files, as a 32-bit strtol/strtoul reads them,
// forgiving the way hand-edited files need: leading
// white space and a sign are accepted, parsing stops at the first character that is not a
// digit of the base (so "12ab" reads 12 in decimal and "" reads 0), and base 16 accepts a "0x"
// prefix. Nothing here throws or depends on the locale.

// Unsigned 32-bit: a negative number wraps around ("-1" reads 0xFFFFFFFF, which a signed field
// reads back as -1); a value too large for 32 bits reads as 0xFFFFFFFF.
uint32_t ParseUnsigned(std::string_view text, int base);

// Signed 32-bit: values out of range read as the nearest limit.
int32_t ParseSigned(std::string_view text, int base = 10);

// Lowercase hexadecimal digits without prefix or leading zeros: 0x70004 gives "70004".
std::string FormatHex(uint32_t value);

}  // namespace platform
