/*
 * Turns a coordinates XML document into the keyboard picture's key list: each child element of
 * "positions" becomes one CoordKey, with its numbers read by ReadDecimal, its colour by ParseColor
 * and its rectangle by ParseRect. Unreadable values fall back field by field, and bad colours and
 * rectangles are also traced, so a partly broken file still yields every key it lists.
 */
#include "ui/controls/CoordKey.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "platform/NumberText.h"
#include "platform/Trace.h"
#include "platform/XmlFile.h"

namespace {

// A decimal number as the system reads numbers (leading blanks and a sign, digits up to the
// first other character). Moves `at` past what it read; nothing when there was no digit.
std::optional<int> ReadDecimal(std::string_view text, std::size_t& at) {
    const platform::NumberRead read = platform::ReadNumber(text.substr(at), 10);
    // An end of 0 means nothing was consumed, so `at` stays where it was and the caller sees no
    // number.
    if (read.end == 0) {
        return std::nullopt;
    }
    at += read.end;
    return platform::SignedValue(read);
}

int DecimalOr(const pugi::xml_attribute& attribute, int fallback) {
    if (!attribute) {
        return fallback;
    }
    // Only a missing attribute gives the fallback; an attribute that is present but unreadable
    // gives 0, so id="abc" makes the id 0, not -1.
    std::size_t at = 0;
    return ReadDecimal(attribute.value(), at).value_or(0);
}

std::string Without(std::string_view text, std::string_view removed) {
    std::string kept;
    for (const char c : text) {
        if (removed.find(c) == std::string_view::npos) {
            kept += c;
        }
    }
    return kept;
}

// Hexadecimal digits (an "0x" prefix allowed) up to the first other character.
std::uint32_t ParseColor(const pugi::xml_attribute& attribute, std::uint32_t fallback) {
    if (!attribute) {
        return fallback;
    }
    // Blanks and '#' are dropped wherever they appear, so "# 1A" and "1A" read alike.
    std::string text = Without(attribute.value(), " #");
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.erase(0, 2);
    }
    std::uint32_t value = 0;
    std::size_t digits = 0;
    // Digits accumulate until the first non-hex character: "0x1Azz" loses its prefix and then
    // reads 1*16+10 = 26. Unsigned arithmetic keeps only the low 32 bits of longer inputs.
    for (; digits < text.size() && std::isxdigit(static_cast<unsigned char>(text[digits]));
         ++digits) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[digits])));
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (digits == 0) {
        platform::Trace("CoordButtonImage: colour \"%s\" is not hexadecimal\n", attribute.value());
        return fallback;
    }
    return value;
}

// "x,y,width,height" with blanks anywhere; all 0 when missing or unreadable.
CoordKey::Rect ParseRect(const pugi::xml_attribute& attribute) {
    if (!attribute) {
        return {};
    }
    // Blanks are removed first so the comma checks below need not skip them; "10, 20, 30, 40"
    // becomes "10,20,30,40".
    const std::string text = Without(attribute.value(), " ");
    int numbers[4] = {};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        // Each number after the first must follow a comma directly; anything after the fourth
        // number is ignored.
        if (i > 0 && (at >= text.size() || text[at++] != ',')) {
            platform::Trace("CoordButtonImage: rect \"%s\" is not x,y,width,height\n",
                            attribute.value());
            return {};
        }
        const auto number = ReadDecimal(text, at);
        if (!number) {
            platform::Trace("CoordButtonImage: rect \"%s\" is not x,y,width,height\n",
                            attribute.value());
            return {};
        }
        numbers[i] = *number;
    }
    // Width and height become the right and bottom edges, summed in 64 bits and clamped to the int
    // range: "10,20,30,40" gives left 10, top 20, right 40, bottom 60. A negative width leaves
    // right below left, and Contains then never matches.
    const auto edge = [](int origin, int length) {
        return static_cast<int>(
            std::clamp(static_cast<long long>(origin) + length, -0x80000000LL, 0x7FFFFFFFLL));
    };
    return {numbers[0], numbers[1], edge(numbers[0], numbers[2]), edge(numbers[1], numbers[3])};
}

}  // namespace

std::vector<CoordKey> ParseCoordKeys(const pugi::xml_document& document,
                                     std::uint32_t defaultColor) {
    const auto positions = document.child("positions");
    if (!positions) {
        platform::Trace("CoordButtonImage: coordinates have no <positions>\n");
        return {};
    }
    std::vector<CoordKey> keys;
    // Every child element counts whatever its name; text and comment nodes are skipped.
    for (const auto& element : positions.children()) {
        if (element.type() != pugi::node_element) {
            continue;
        }
        CoordKey key;
        key.id = DecimalOr(element.attribute("id"), -1);
        key.page = DecimalOr(element.attribute("va"), -1);
        key.name = pugi::as_wide(element.attribute("name").value());
        key.color = ParseColor(element.attribute("color"), defaultColor);
        key.rect = ParseRect(element.attribute("rect"));
        keys.push_back(std::move(key));
    }
    return keys;
}

std::vector<CoordKey> LoadCoordKeys(const std::wstring& path, std::uint32_t defaultColor) {
    pugi::xml_document document;
    const auto result = platform::LoadXmlDocument(document, path);
    if (!result) {
        platform::Trace("CoordButtonImage: coordinates %s not loaded: %s\n",
                        pugi::as_utf8(path).c_str(), result.description());
        return {};
    }
    return ParseCoordKeys(document, defaultColor);
}
