#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers shared by the kit: conversions at the Qt boundary and the attribute value
// formats that layouts use.
namespace kit {

QString ToQString(std::wstring_view text);
std::wstring ToWString(const QString& text);
std::wstring Widen(const char* utf8);

bool IEquals(std::wstring_view a, std::wstring_view b);

// An integer in decimal or, with "0x", hexadecimal; leading blanks and a sign are allowed and
// reading stops at the first other character. Out of range clamps to the nearest int limit.
// Nothing when no digit was read.
std::optional<int> ParseInt(std::wstring_view text);

// Exactly `count` integers separated by commas ("4,4"), blanks allowed around them.
std::optional<std::vector<int>> ParseIntList(std::wstring_view text, std::size_t count);

// Splits "type:name" at its first colon; nothing without one.
std::optional<std::pair<std::wstring, std::wstring>> SplitReference(std::wstring_view reference);

}  // namespace kit
