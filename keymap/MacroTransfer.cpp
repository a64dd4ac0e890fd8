#include "keymap/MacroTransfer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "keymap/DataXml.h"
#include "keymap/MacroGroupXml.h"
#include "platform/XmlFile.h"

namespace keymap {
namespace {

bool IsNumber(pugi::xml_attribute attribute) {
    const std::string_view text = attribute.value();
    return !text.empty() && text.size() <= 10 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsStep(pugi::xml_node item) {
    return std::string_view(item.name()) == "item" && IsNumber(item.attribute("code")) &&
           IsNumber(item.attribute("state")) && IsNumber(item.attribute("delay"));
}

bool IsGroup(pugi::xml_node group) {
    if (std::string_view(group.name()) != "group" || !group.attribute("name")) {
        return false;
    }
    const auto items = group.children();
    return std::all_of(items.begin(), items.end(), [](pugi::xml_node item) {
        return item.type() != pugi::node_element || IsStep(item);
    });
}

// Only what "macro.xml" holds at its top: the selection and the groups.
bool IsMacroDocument(const pugi::xml_document& document) {
    const pugi::xml_node macro = document.child("macro");
    if (!macro) {
        return false;
    }
    for (pugi::xml_node top : document.children()) {
        const std::string_view name = top.name();
        if (top.type() == pugi::node_element && name != "macro" && name != "config") {
            return false;
        }
    }
    const auto groups = macro.children();
    return std::all_of(groups.begin(), groups.end(), [](pugi::xml_node group) {
        return group.type() != pugi::node_element || IsGroup(group);
    });
}

}  // namespace

bool ExportMacroGroups(const std::vector<MacroGroup>& groups, const std::wstring& path) {
    pugi::xml_document document;
    AppendMacroElement(document, groups);
    // Written at once: the user who chose the file is told when it could not be written.
    return SaveDataFile(document, path, platform::ImmediateFileSaver::Instance());
}

ImportedGroups ReadMacroGroups(const std::wstring& path) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = platform::LoadXmlDocument(document, path);
    if (parsed.status == pugi::status_file_not_found || parsed.status == pugi::status_io_error) {
        return {ImportError::kUnreadable, {}};
    }
    if (!parsed) {
        return {ImportError::kDamaged, {}};
    }
    if (!IsMacroDocument(document)) {
        return {ImportError::kForeign, {}};
    }
    std::vector<MacroGroup> groups = ReadMacroElement(document.child("macro"));
    if (groups.empty()) {
        return {ImportError::kEmpty, {}};
    }
    return {ImportError::kNone, std::move(groups)};
}

const char* ImportErrorText(ImportError error) {
    switch (error) {
        case ImportError::kNone:
            return "Done.";
        case ImportError::kUnreadable:
            return "The file cannot be read.";
        case ImportError::kDamaged:
            return "The file is damaged: it is not well-formed XML. Nothing was imported.";
        case ImportError::kForeign:
            return "The file does not hold macro groups. Nothing was imported.";
        case ImportError::kEmpty:
            return "The file holds no macro groups. Nothing was imported.";
    }
    return "Unknown error.";
}

}  // namespace keymap
