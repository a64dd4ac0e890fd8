/*
 * Builds a case-insensitive map from "type:name" keys to file paths by reading a folder's index
 * file, then answers lookups and loads XML resources through that map. Load must run first,
 * because every other method reads only the map it fills. A failed Load leaves the map empty, so
 * every later lookup answers empty or false.
 */
#include "ui/kit/ResourceIndex.h"

#include <cwctype>

#include "platform/Trace.h"
#include "platform/XmlFile.h"
#include "ui/kit/Text.h"

namespace kit {

// Joins type and name with a colon and lowercases the result, so ("Layout", "XML_MainWnd") and
// ("layout", "xml_mainwnd") both give "layout:xml_mainwnd". Load and every lookup build their keys
// here, which keeps them matching.
std::wstring ResourceIndex::Key(std::wstring_view type, std::wstring_view name) {
    std::wstring key(type);
    key += L':';
    key += name;
    for (auto& c : key) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return key;
}

bool ResourceIndex::Load(const std::wstring& folder) {
    // The folder and map are reset before reading, so a second Load, even a failed one, drops the
    // entries of the previous folder.
    folder_ = folder;
    files_.clear();
    pugi::xml_document document;
    const std::wstring indexPath = folder + L"/uires.idx";
    const auto result = platform::LoadXmlDocument(document, indexPath);
    if (!result) {
        platform::Trace("kit: resource index %s not loaded: %s\n", pugi::as_utf8(indexPath).c_str(),
                        result.description());
        return false;
    }
    for (const auto& entry : document.document_element().children()) {
        // Comments and text between entries are skipped; only elements name resources.
        if (entry.type() != pugi::node_element) {
            continue;
        }
        const std::wstring name = Widen(entry.attribute("name").value());
        const std::wstring path = Widen(entry.attribute("path").value());
        if (name.empty() || path.empty()) {
            platform::Trace("kit: resource index entry <%s> lacks a name or a path\n",
                            entry.name());
            continue;
        }
        // The path is joined to the folder with "/", so folder "res" and path "image/bg.png" give
        // "res/image/bg.png". A later entry with the same type and name, in any case, replaces the
        // earlier one.
        files_[Key(Widen(entry.name()), name)] = folder + L"/" + path;
    }
    return true;
}

std::wstring ResourceIndex::FilePath(std::wstring_view type, std::wstring_view name) const {
    const auto found = files_.find(Key(type, name));
    return found == files_.end() ? std::wstring() : found->second;
}

std::wstring ResourceIndex::FilePath(std::wstring_view reference) const {
    const auto parts = SplitReference(reference);
    // A reference that does not split into type and name answers empty, just like an unknown
    // resource.
    return parts ? FilePath(parts->first, parts->second) : std::wstring();
}

bool ResourceIndex::Has(std::wstring_view type, std::wstring_view name) const {
    return files_.count(Key(type, name)) != 0;
}

bool ResourceIndex::LoadXml(pugi::xml_document& document, std::wstring_view type,
                            std::wstring_view name) const {
    const std::wstring path = FilePath(type, name);
    if (path.empty()) {
        platform::Trace("kit: no resource %s:%s\n", pugi::as_utf8(std::wstring(type)).c_str(),
                        pugi::as_utf8(std::wstring(name)).c_str());
        return false;
    }
    const auto result = platform::LoadXmlDocument(document, path);
    if (!result) {
        platform::Trace("kit: resource %s is malformed: %s at offset %td\n",
                        pugi::as_utf8(path).c_str(), result.description(), result.offset);
        return false;
    }
    return true;
}

}  // namespace kit
