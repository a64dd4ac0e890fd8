#pragma once

#include <pugixml.hpp>

#include <map>
#include <string>
#include <string_view>

namespace kit {

// The resource folder and its index file "uires.idx", which maps "type:name" to a file of the
// folder:
//
//   <resource>
//     <layout name="XML_MAINWND" path="layout/main.xml"/>
//     <main name="bg_png" path="image/bg.png"/>
//   </resource>
//
// Each element's tag is the resource type. Types and names are matched without regard to case.
class ResourceIndex {
public:
    // Reads the index of `folder`. A missing or malformed index leaves no resources (traced).
    bool Load(const std::wstring& folder);

    // Full path of the resource file, empty when the index has no such resource.
    std::wstring FilePath(std::wstring_view type, std::wstring_view name) const;
    // Same for a "type:name" reference.
    std::wstring FilePath(std::wstring_view reference) const;
    bool Has(std::wstring_view type, std::wstring_view name) const;

    // Loads an XML resource with the default options; false (traced) when missing or malformed.
    bool LoadXml(pugi::xml_document& document, std::wstring_view type,
                 std::wstring_view name) const;

    const std::wstring& Folder() const { return folder_; }
    std::size_t Count() const { return files_.size(); }

private:
    static std::wstring Key(std::wstring_view type, std::wstring_view name);

    std::wstring folder_;
    std::map<std::wstring, std::wstring> files_;
};

}  // namespace kit
