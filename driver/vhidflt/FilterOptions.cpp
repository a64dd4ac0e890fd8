/*
 * Turns the daemon's arguments into FilterOptions, starting from the defaults and overwriting a
 * field for each flag it meets, so a repeated flag keeps its last value. Each flag takes the
 * argument after it; an unknown argument, a flag with nothing after it or a malformed VID:PID
 * fails the whole parse.
 */
#include "driver/vhidflt/FilterOptions.h"

#include <cstdint>

#include "platform/NumberText.h"

namespace vhidflt {
namespace {

// One to four hexadecimal digits and nothing else.
std::optional<uint16_t> ParseHexId(const std::string& text) {
    const std::optional<uint32_t> value = platform::ParseExactUnsigned(text, 16);
    // The length cap keeps the value within 16 bits and also refuses padded text such as "01A2C".
    if (!value || text.size() > 4) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(*value);
}

std::optional<KeyboardIdentity> ParseKeyboard(const std::string& text) {
    // The vendor is the text before the first colon, the product all of the text after it.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const auto vendor = ParseHexId(text.substr(0, colon));
    const auto product = ParseHexId(text.substr(colon + 1));
    // Product 0 stays, meaning any product; vendor 0 is refused.
    if (!vendor || !product || *vendor == 0) {
        return std::nullopt;
    }
    return KeyboardIdentity{*vendor, *product};
}

}  // namespace

std::optional<FilterOptions> ParseFilterOptions(const std::vector<std::string>& arguments) {
    FilterOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // "--keyboard" as the last argument has no value and falls to the failure branch.
        const bool hasValue = i + 1 < arguments.size();
        if (arguments[i] == "--keyboard" && hasValue) {
            const auto keyboard = ParseKeyboard(arguments[++i]);
            if (!keyboard) {
                return std::nullopt;
            }
            options.keyboard = *keyboard;
        } else if (arguments[i] == "--group" && hasValue) {
            options.group = arguments[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace vhidflt
