#include "sim/Json.h"

#include <cstdio>

namespace sim {

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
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
