#include "sim/Json.h"

#include <cstdio>

namespace sim {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    uint32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        smallest = 0x10000;
    }
    if (length == 0 || text.size() < length) {
        return 0;
    }
    uint32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (next & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value >= smallest && value <= 0x10FFFF && !surrogate ? length : 0;
}

void AppendEscape(std::string& out, unsigned char byte) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
    out += escaped;
}

}  // namespace

// Any bytes give valid JSON: a byte that is not part of well-formed UTF-8 is written as the
// code point of the same number, so a reader still sees which byte it was.
std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        std::size_t taken = 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendEscape(out, byte);
        } else if (byte < 0x80) {
            out += c;
        } else if ((taken = Utf8SequenceLength(text.substr(i))) != 0) {
            out.append(text.substr(i, taken));
        } else {
            AppendEscape(out, byte);
            taken = 1;
        }
        i += taken;
    }
    return out + "\"";
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (const uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", byte);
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
    std::snprintf(hex, sizeof hex, "0x%x", value);
    return AddString(key, hex);
}

JsonObject& JsonObject::AddBytes(std::string_view key, const std::vector<uint8_t>& bytes) {
    return AddString(key, HexBytes(bytes));
}

JsonObject& JsonObject::Append(const JsonObject& other) {
    if (!body_.empty() && !other.body_.empty()) {
        body_ += ',';
    }
    body_ += other.body_;
    return *this;
}

}  // namespace sim
