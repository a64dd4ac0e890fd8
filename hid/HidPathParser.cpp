#include <regex>

#include "hid/HidDiscovery.h"
#include "platform/NumberText.h"

namespace {

// Groups 6 and 8 sit inside a repeated atom and keep only their last repetition, so "&mi_12"
// reads as interface 2: numbers above 15 cannot be told from their last digit.
const std::wregex& InterfacePathPattern() {
    static const std::wregex pattern(
        L"hid#vid_([\\da-zA-Z]{4})&pid_([\\da-zA-Z]{4})(&rev_([\\da-zA-Z]){4})?"
        L"(&mi_([\\da-zA-Z]){2})?(&col([\\da-zA-Z]){2})?",
        std::regex::ECMAScript | std::regex::icase);
    return pattern;
}

int32_t HexGroup(const std::wcmatch& match, std::size_t group) {
    if (!match[group].matched) {
        return -1;
    }
    return platform::SignedValue(platform::ReadNumber(match[group].str(), 16));
}

void Store(int32_t* output, int32_t value) {
    if (output) {
        *output = value;
    }
}

}  // namespace

bool ParseHidInterfacePath(const wchar_t* path, int32_t* vendorId, int32_t* productId,
                           int32_t* interfaceNumber, int32_t* collectionNumber) {
    std::wcmatch match;
    if (!path || !std::regex_search(path, match, InterfacePathPattern())) {
        return false;
    }
    Store(vendorId, HexGroup(match, 1));
    Store(productId, HexGroup(match, 2));
    Store(interfaceNumber, HexGroup(match, 6));
    Store(collectionNumber, HexGroup(match, 8));
    return true;
}
