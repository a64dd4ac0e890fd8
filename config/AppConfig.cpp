/*
 * Reads the program's XML settings into one shared instance. load() empties every field first,
 * then parses the file with pugixml. On success it fills the language flag from <local>, the USB
 * identity from <usb>, and the two key lists from <funkey> and <combkey>. Attribute text is
 * widened for storage, and numbers go back through UTF-8 to the platform parsers. The parsed
 * document stays owned by the instance.
 */
#include "config/AppConfig.h"

#include <string_view>

#include "platform/NumberText.h"
#include "platform/ProgramDir.h"
#include "platform/XmlFile.h"

namespace {

// The numbers are read the way a 32-bit wcstol/wcstoul reads them, whatever the width of
// long here: out-of-range values clamp instead of wrapping.
int32_t ParseLong(const std::wstring& text, int base) {
    // pugi::as_utf8 turns the wide text back to UTF-8, because the platform parser reads narrow
    // text.
    return platform::ParseSigned(pugi::as_utf8(text), base);
}

uint32_t ParseUnsignedLong(const std::wstring& text, int base) {
    return platform::ParseUnsigned(pugi::as_utf8(text), base);
}

// pugixml gives an empty value for a missing attribute, so an absent attribute reads as an empty
// string here.
std::wstring Text(const pugi::xml_node& node, const char* attribute) {
    return pugi::as_wide(node.attribute(attribute).value());
}

// All four USB numbers are read in base 16, so vid="ff" gives 255.
int32_t HexAttribute(const pugi::xml_node& node, const char* attribute) {
    return ParseLong(Text(node, attribute), 16);
}

// Splits at every delimiter and drops the empty pieces, as wcstok does.
std::vector<std::wstring> Tokens(const std::wstring& text, wchar_t delimiter) {
    std::vector<std::wstring> tokens;
    std::size_t start = 0;
    // The <= lets the piece after the last delimiter be read. For "a,,b": "a" is kept, the empty
    // piece at 2 is skipped, then "b" is kept, and start becomes 5, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(delimiter, start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        if (end > start) {
            tokens.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return tokens;
}

// "code:delay, code:delay"; a token of colons only names no key and adds no pair.
std::vector<KeyPair> ParseKeyPairs(std::wstring text) {
    // Spaces are removed first, so "30:10, 31:20" splits into the same tokens as "30:10,31:20".
    std::erase(text, L' ');
    std::vector<KeyPair> keys;
    for (const std::wstring& token : Tokens(text, L',')) {
        const std::vector<std::wstring> parts = Tokens(token, L':');
        if (parts.empty()) {
            continue;
        }
        // Empty pieces are dropped, so ":5" yields code 5 with delay 0, and "30" alone also gets
        // delay 0; parts after the second are ignored.
        keys.push_back({ParseLong(parts[0], 10), parts.size() > 1 ? ParseLong(parts[1], 10) : 0});
    }
    return keys;
}

}  // namespace

AppConfig& AppConfig::instance() {
    // A function-local static is built on the first call, and that start-up is thread-safe.
    static AppConfig config;
    return config;
}

void AppConfig::load() {
    load(platform::ProgramFilePath(L"config.xml"));
}

void AppConfig::load(const std::wstring& path) {
    // Clearing first stops a second load from appending to the lists of the first one.
    clear();
    if (!platform::LoadXmlDocument(document, path)) {
        document.reset();  // a failed parse keeps what it read before the error
        return;
    }
    // A missing <local> element or attribute gives an empty value, which leaves the flag false.
    languageIsChinese =
        std::string_view(document.child("local").attribute("language").value()) == "cn";
    readUsb(document.child("usb"));
    readFunctionKeys(document.child("funkey"));
    readCombinationKeys(document.child("combkey"));
}

void AppConfig::clear() {
    document.reset();
    vid = pid = interface = subdevice = 0;
    languageIsChinese = false;
    functionKeys.clear();
    combinationKeys.clear();
}

void AppConfig::readUsb(const pugi::xml_node& usb) {
    vid = HexAttribute(usb, "vid");
    pid = HexAttribute(usb, "pid");
    interface = HexAttribute(usb, "interface");
    subdevice = HexAttribute(usb, "subdevice");
}

void AppConfig::readFunctionKeys(const pugi::xml_node& funkey) {
    for (const pugi::xml_node& child : funkey.children()) {
        // Comments, text nodes and entries without a name are skipped; an entry with a name but no
        // code is still kept.
        if (child.type() != pugi::node_element || Text(child, "name").empty()) {
            continue;
        }
        functionKeys.push_back({Text(child, "name"), ParseUnsignedLong(Text(child, "code"), 16),
                                Text(child, "path"), Text(child, "argm")});
    }
}

void AppConfig::readCombinationKeys(const pugi::xml_node& combkey) {
    for (const pugi::xml_node& child : combkey.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        CombinationKeyEntry entry{Text(child, "name"), {}};
        // A combination entry is kept even without a code attribute (its key list is then empty),
        // and its name may be empty.
        if (const pugi::xml_attribute code = child.attribute("code")) {
            entry.keys = ParseKeyPairs(pugi::as_wide(code.value()));
        }
        combinationKeys.push_back(std::move(entry));
    }
}
