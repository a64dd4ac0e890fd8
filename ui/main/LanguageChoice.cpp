/*
 * Chooses the start language, and reads and writes the user's language choice as a small XML file.
 * Reading and saving share the "local" element, its "language" attribute and the two codes "cn"
 * and "en". StartLanguage takes what ReadLanguageChoice returned as its first preference.
 */
#include "ui/main/LanguageChoice.h"

#include <pugixml.hpp>

#include <cstring>

#include "platform/Trace.h"
#include "platform/XmlFile.h"

namespace {

constexpr const char* kChinese = "cn";
constexpr const char* kEnglish = "en";

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so "z" against "zh" simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

Language StartLanguage(std::optional<Language> saved, std::string_view localeName,
                       bool configChinese) {
    if (saved) {
        return *saved;
    }
    // Only the prefix counts, so "zh_TW" and "zh" both give Chinese.
    if (StartsWith(localeName, "zh")) {
        return Language::Chinese;
    }
    if (StartsWith(localeName, "en")) {
        return Language::English;
    }
    // A locale such as "de_DE" falls through to the configuration's language.
    return configChinese ? Language::Chinese : Language::English;
}

std::optional<Language> ReadLanguageChoice(const std::wstring& path) {
    pugi::xml_document document;
    if (path.empty() || !platform::LoadXmlDocument(document, path)) {
        return std::nullopt;
    }
    // pugixml yields an empty string for a missing element or attribute, and that matches neither
    // code, so the result is nothing.
    const char* value = document.child("local").attribute("language").value();
    if (std::strcmp(value, kChinese) == 0) {
        return Language::Chinese;
    }
    if (std::strcmp(value, kEnglish) == 0) {
        return Language::English;
    }
    return std::nullopt;
}

bool SaveLanguageChoice(const std::wstring& path, Language language) {
    if (path.empty()) {
        return false;
    }
    pugi::xml_document document;
    // The new document holds only this element, so the file's whole content is replaced.
    document.append_child("local").append_attribute("language") =
        language == Language::Chinese ? kChinese : kEnglish;
    if (!platform::SaveXmlDocument(document, path)) {
        // as_utf8 turns the wide path into the narrow string that the trace format needs.
        platform::Trace("language: the choice could not be kept in %s\n",
                        pugi::as_utf8(path).c_str());
        return false;
    }
    return true;
}
