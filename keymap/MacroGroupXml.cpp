/*
 * Writes macro groups into a "macro" element with decimal step codes, and reads them back from any
 * child elements.
 */
#include "keymap/MacroGroupXml.h"

#include "keymap/DataXml.h"

namespace keymap {
namespace {
// Step codes in "macro.xml" are decimal.
constexpr int kCodeBase = 10;
}  // namespace

void AppendMacroElement(pugi::xml_node parent, const std::vector<MacroGroup>& groups) {
    pugi::xml_node macro = parent.append_child("macro");
    for (const MacroGroup& group : groups) {
        pugi::xml_node element = macro.append_child("group");
        element.append_attribute("name").set_value(pugi::as_utf8(group.name).c_str());
        AppendStepElements(element, group.steps, kCodeBase);
    }
}

std::vector<MacroGroup> ReadMacroElement(pugi::xml_node macro) {
    std::vector<MacroGroup> groups;
    // Each group keeps its file order, and a group without steps reads as empty.
    ForEachElement(macro, [&groups](pugi::xml_node element) {
        groups.push_back(
            MacroGroup{ReadText(element.attribute("name")), ReadStepElements(element, kCodeBase)});
    });
    return groups;
}

}  // namespace keymap
