/*
 * Converts text between wide strings, UTF-8 and QString, and compares it without case. It also
 * reads the integer lists and type:name references used by layout attributes; the list reader
 * builds on the single-integer reader.
 */
#include "ui/kit/Text.h"

#include <pugixml.hpp>

#include <cwctype>

#include "platform/NumberText.h"

namespace kit {

QString ToQString(std::wstring_view text) {
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::wstring ToWString(const QString& text) {
    return text.toStdWString();
}

std::wstring Widen(const char* utf8) {
    // A null pointer reads as empty text.
    return pugi::as_wide(utf8 ? utf8 : "");
}

bool IEquals(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Case is folded one character at a time with towlower, which is why equal lengths are
        // checked first.
        if (std::towlower(a[i]) != std::towlower(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<int> ParseInt(std::wstring_view text) {
    const platform::NumberRead read = platform::ReadNumber(text, 0);
    if (read.end == 0) {
        return std::nullopt;
    }
    return platform::SignedValue(read);
}

std::optional<std::vector<int>> ParseIntList(std::wstring_view text, std::size_t count) {
    std::vector<int> values;
    std::size_t start = 0;
    // Using <= means an empty text or a trailing comma still yields one empty field, and that
    // field fails. For example, "4," gives nothing.
    while (start <= text.size()) {
        const std::size_t comma = text.find(L',', start);
        const std::size_t end = comma == std::wstring_view::npos ? text.size() : comma;
        const auto value = ParseInt(text.substr(start, end - start));
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
        if (comma == std::wstring_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // Extra fields and missing fields both fail: "1,2,3" read with a count of 4 gives nothing.
    if (values.size() != count) {
        return std::nullopt;
    }
    return values;
}

std::optional<std::pair<std::wstring, std::wstring>> SplitReference(std::wstring_view reference) {
    const std::size_t colon = reference.find(L':');
    // A colon at either end fails, so ":x" and "x:" give nothing. Only the first colon splits, so
    // "a:b:c" gives "a" and "b:c".
    if (colon == std::wstring_view::npos || colon == 0 || colon + 1 == reference.size()) {
        return std::nullopt;
    }
    return std::make_pair(std::wstring(reference.substr(0, colon)),
                          std::wstring(reference.substr(colon + 1)));
}

}  // namespace kit
