#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Builds one flat JSON object, field by field, for the control socket's JSON lines.
class JsonObject {
public:
    JsonObject& AddString(std::string_view key, std::string_view value);
    JsonObject& AddInt(std::string_view key, int64_t value);
    JsonObject& AddBool(std::string_view key, bool value);
    // "0x" followed by lower-case hex digits, as a string (JSON has no hex numbers).
    JsonObject& AddHex(std::string_view key, uint32_t value);
    // Bytes as "07 ff ff 05", the way a report is read in a trace.
    JsonObject& AddBytes(std::string_view key, const std::vector<uint8_t>& bytes);
    JsonObject& Append(const JsonObject& other);

    std::string str() const { return "{" + body_ + "}"; }

private:
    void AddKey(std::string_view key);
    std::string body_;
};

std::string JsonQuote(std::string_view text);
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace sim
