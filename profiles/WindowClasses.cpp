/*
 * Reads, writes, parses and matches the window classes kept in a profile's folder.
 * ReadWindowClasses and WindowClassesFromText both pass each name through AddOnce, so a stored or
 * typed list keeps only names that pass Fits, each once by exact bytes. NamesWindow then compares
 * names ignoring ASCII letter case: against the window's instance and class whole, and against its
 * application id with any ".desktop" dropped on both sides. WriteWindowClasses stores one "window"
 * element per name, or removes the file when the list is empty.
 */
#include "profiles/WindowClasses.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string_view>
#include <system_error>

#include "platform/XmlFile.h"

namespace {

// X11 and Wayland allow longer names; no program's class or id comes near this.
constexpr size_t kLongestClass = 255;

// The path's narrow form, converted to a wide string because the XML load and save helpers take
// one.
std::wstring FileIn(const std::filesystem::path& profileFolder) {
    return pugi::as_wide((profileFolder / kWindowClassesFile).string());
}

// Length is counted in bytes, so a UTF-8 name reaches the 255 limit in fewer characters. The cast
// to unsigned char keeps UTF-8 bytes (negative as plain char) from being taken for control
// characters; only bytes below 0x20 and 0x7f are refused.
bool Fits(const std::string& name) {
    return !name.empty() && name.size() <= kLongestClass &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded; every other byte, including those of UTF-8 sequences, must
    // match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}

// A desktop file's name may be given with its ".desktop" or without, as desktops differ.
std::string_view WithoutDesktopSuffix(std::string_view name) {
    // The strict size check leaves a name that is just ".desktop" as it is instead of emptying it;
    // "org.kde.konsole.DESKTOP" becomes "org.kde.konsole".
    constexpr std::string_view kSuffix = ".desktop";
    if (name.size() > kSuffix.size() &&
        SameIgnoringCase(name.substr(name.size() - kSuffix.size()), kSuffix)) {
        name.remove_suffix(kSuffix.size());
    }
    return name;
}

// A window without an application id is never matched this way.
bool NamesApplication(const std::string& name, const std::string& appId) {
    return !appId.empty() &&
           SameIgnoringCase(WithoutDesktopSuffix(name), WithoutDesktopSuffix(appId));
}

// Repeats are found by exact bytes, so "Firefox" and "firefox" are both kept although they match
// the same windows.
void AddOnce(std::vector<std::string>& classes, std::string name) {
    if (Fits(name) && std::find(classes.begin(), classes.end(), name) == classes.end()) {
        classes.push_back(std::move(name));
    }
}

}  // namespace

std::vector<std::string> ReadWindowClasses(const std::filesystem::path& profileFolder) {
    std::vector<std::string> classes;
    pugi::xml_document document;
    // A missing or unreadable file gives an empty list, as does a document without a "windows"
    // root.
    if (!platform::LoadXmlDocument(document, FileIn(profileFolder))) {
        return classes;
    }
    for (const pugi::xml_node window : document.child("windows").children("window")) {
        // A "window" element without a class gives an empty string, which Fits refuses, so it is
        // skipped.
        AddOnce(classes, window.attribute("class").as_string());
    }
    return classes;
}

bool WriteWindowClasses(const std::filesystem::path& profileFolder,
                        const std::vector<std::string>& classes) {
    // Removing a file that is not there raises no error, so an empty list written twice still
    // reports success.
    if (classes.empty()) {
        std::error_code error;
        std::filesystem::remove(profileFolder / kWindowClassesFile, error);
        return !error;
    }
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("windows");
    for (const std::string& name : classes) {
        root.append_child("window").append_attribute("class").set_value(name.c_str());
    }
    return platform::SaveXmlDocument(document, FileIn(profileFolder));
}

std::vector<std::string> WindowClassesFromText(const std::string& text) {
    std::vector<std::string> classes;
    size_t start = 0;
    // The `<=` also handles the text after the last newline; for "a\n" the passes read "a", then
    // the empty tail, which AddOnce drops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, end - start);
        // Stripping "\r" as well lets text with CRLF line endings give the same names.
        const size_t first = line.find_first_not_of(" \t\r");
        const size_t last = line.find_last_not_of(" \t\r");
        AddOnce(classes, first == std::string::npos ? "" : line.substr(first, last - first + 1));
        start = end + 1;
    }
    return classes;
}

bool NamesWindow(const std::vector<std::string>& classes, const platform::WindowClass& window) {
    return std::any_of(classes.begin(), classes.end(), [&window](const std::string& name) {
        return SameIgnoringCase(name, window.instance) || SameIgnoringCase(name, window.name) ||
               NamesApplication(name, window.appId);
    });
}
