#include "keymap/MacroTransfer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "keymap/DataXml.h"
#include "keymap/MacroGroupXml.h"
#include "keymap/MacroLimits.h"
#include "platform/NumberText.h"
#include "platform/XmlFile.h"

namespace keymap {
namespace {

// Plain decimal digits; whether the number is in range is asked later.
bool IsNumber(pugi::xml_attribute attribute) {
    const std::string_view text = attribute.value();
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The number of plain digits, as written: nothing here wraps or saturates as the loaders do.
bool AtMost(pugi::xml_attribute attribute, uint32_t most) {
    const std::optional<uint32_t> value = platform::ParseExactUnsigned(attribute.value(), 10);
    return value && *value <= most;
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

// The values as written, before the reader brings them into range: a file made by hand or by
// another program that holds a step the dialog could not make is not what its maker meant.
bool AllStepsInRange(pugi::xml_node macro) {
    bool inRange = true;
    ForEachElement(macro, [&inRange](pugi::xml_node group) {
        ForEachElement(group, [&inRange](pugi::xml_node item) {
            inRange = inRange && AtMost(item.attribute("code"), UINT32_MAX) &&
                      AtMost(item.attribute("state"), 1) &&
                      AtMost(item.attribute("delay"), kMaxDelayMs);
        });
    });
    return inRange;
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
    switch (platform::ReadXmlFile(document, path, kMaxImportBytes).status) {
        case platform::XmlFileStatus::kLoaded:
            break;
        case platform::XmlFileStatus::kMissing:
        case platform::XmlFileStatus::kUnreadable:
            return {ImportError::kUnreadable, {}};
        case platform::XmlFileStatus::kTooLarge:
            return {ImportError::kTooLarge, {}};
        case platform::XmlFileStatus::kMalformed:
            return {ImportError::kDamaged, {}};
    }
    if (!IsMacroDocument(document)) {
        return {ImportError::kForeign, {}};
    }
    std::vector<MacroGroup> groups = ReadMacroElement(document.child("macro"));
    if (groups.empty()) {
        return {ImportError::kEmpty, {}};
    }
    if (!AllStepsInRange(document.child("macro"))) {
        return {ImportError::kOutOfRange, {}};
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
        case ImportError::kOutOfRange:
            static_assert(kMaxDelayMs == 600000, "the text names the limit");
            return "The file is damaged: a step holds a key state other than 0 or 1, or a delay "
                   "above 600000 ms (ten minutes). Nothing was imported.";
        case ImportError::kTooLarge:
            return "The file is larger than 4 MB, far larger than any file of macro groups: it "
                   "is not one. Nothing was imported.";
    }
    return "Unknown error.";
}

}  // namespace keymap
