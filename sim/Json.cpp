#include "sim/Json.h"

#include <cstdio>

namespace sim {

namespace {

// The length of the well-formed UTF-8 sequence at `at` (shortest form, no surrogates, at most
// U+10FFFF), or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte picks the length: 0xC2..0xDF give two, 0xE0..0xEF three, 0xF0 and above four.
    // Continuation bytes and the overlong leads 0xC0 and 0xC1 give 0.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // Leads above 0xF4 could only start values past U+10FFFF, and a sequence cut off by the end of
    // the text is not well-formed either.
    if (length == 0 || lead > 0xF4 || at + length > text.size()) {
        return 0;
    }
    // Keeps the payload bits of the lead: the mask is 0x7F >> 2 = 0x1F for two bytes, 0x0F for
    // three, 0x07 for four.
    uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (next & 0x3F);
    }
    // Overlong three- and four-byte forms are caught by value: E0 80 80 decodes to 0, below 0x800.
    // Two-byte overlongs were already excluded by the lead being at least 0xC2.
    const bool shortest = length == 2 || (length == 3 && code >= 0x800) ||
                          (length == 4 && code >= 0x10000 && code <= 0x10FFFF);
    // Surrogate halves are not scalar values, so ED A0 80, which decodes to 0xD800, is escaped
    // byte by byte.
    return shortest && (code < 0xD800 || code > 0xDFFF) ? length : 0;
}

void AppendEscaped(std::string& out, unsigned char byte) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
    out += escaped;
}

}  // namespace

// Text echoed from a client may be anything: a byte that is not part of well-formed UTF-8 is
// escaped as the code point of the same number, so every line stays valid JSON.
std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            AppendEscaped(out, byte);
        } else if (byte < 0x80) {
            out += c;
        } else if (const std::size_t length = Utf8SequenceLength(text, at)) {
            out.append(text.substr(at, length));
            // Skips the continuation bytes already copied; the loop's ++at then lands on the next
            // character.
            at += length - 1;
        } else {
            AppendEscaped(out, byte);
        }
    }
    return out + "\"";
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (const uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        // The separator goes only between bytes, so an empty vector gives an empty string.
        if (!out.empty()) {
            out += ' ';
        }
        out += hex;
    }
    return out;
}

void JsonObject::AddKey(std::string_view key) {
    if (!body_.empty()) {
        body_ += ',';
    }
    body_ += JsonQuote(key);
    body_ += ':';
}

JsonObject& JsonObject::AddString(std::string_view key, std::string_view value) {
    AddKey(key);
    body_ += JsonQuote(value);
    return *this;
}

JsonObject& JsonObject::AddInt(std::string_view key, int64_t value) {
    AddKey(key);
    body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::AddBool(std::string_view key, bool value) {
    AddKey(key);
    body_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::AddHex(std::string_view key, uint32_t value) {
    char hex[16];
    // A 32-bit value in "0x%x" form is at most 10 characters, well within the buffer.
    std::snprintf(hex, sizeof hex, "0x%x", value);
    return AddString(key, hex);
}

JsonObject& JsonObject::AddBytes(std::string_view key, const std::vector<uint8_t>& bytes) {
    return AddString(key, HexBytes(bytes));
}

JsonObject& JsonObject::Append(const JsonObject& other) {
    // A comma only when both sides have fields, so appending an empty object, or to one, leaves no
    // stray comma.
    if (!body_.empty() && !other.body_.empty()) {
        body_ += ',';
    }
    body_ += other.body_;
    return *this;
}

}  // namespace sim
