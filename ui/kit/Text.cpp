#include "ui/kit/Text.h"

#include <pugixml.hpp>

#include <cwctype>

namespace kit {

QString ToQString(std::wstring_view text) {
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::wstring ToWString(const QString& text) {
    return text.toStdWString();
}

std::wstring Widen(const char* utf8) {
    return pugi::as_wide(utf8 ? utf8 : "");
}

bool IEquals(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<int> ParseInt(std::wstring_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    long long value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        int digit = -1;
        if (c >= L'0' && c <= L'9') {
            digit = c - L'0';
        } else if (base == 16 && std::iswxdigit(c)) {
            digit = std::towlower(c) - L'a' + 10;
        }
        if (digit < 0) {
            break;
        }
        value = (value * base + digit) & 0xFFFFFFFFLL;
        any = true;
    }
    if (!any) {
        return std::nullopt;
    }
    const auto bits = static_cast<unsigned int>(value);
    const int result = static_cast<int>(bits);
    return negative ? static_cast<int>(0u - bits) : result;
}

std::optional<std::vector<int>> ParseIntList(std::wstring_view text, std::size_t count) {
    std::vector<int> values;
    std::size_t start = 0;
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
    if (values.size() != count) {
        return std::nullopt;
    }
    return values;
}

std::optional<std::pair<std::wstring, std::wstring>> SplitReference(std::wstring_view reference) {
    const std::size_t colon = reference.find(L':');
    if (colon == std::wstring_view::npos || colon == 0 || colon + 1 == reference.size()) {
        return std::nullopt;
    }
    return std::make_pair(std::wstring(reference.substr(0, colon)),
                          std::wstring(reference.substr(colon + 1)));
}

}  // namespace kit
