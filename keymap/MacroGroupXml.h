#pragma once

#include <pugixml.hpp>

#include <vector>

#include "keymap/MacroGroup.h"

namespace keymap {

// The "macro" element of "macro.xml": one "group" element per group with its name, holding
// its steps as "item" elements with decimal key codes.
void AppendMacroElement(pugi::xml_node parent, const std::vector<MacroGroup>& groups);
// Every child element of `macro` is a group and every child of a group a step, whatever
// their tags; missing attributes read as 0 or empty.
std::vector<MacroGroup> ReadMacroElement(pugi::xml_node macro);

}  // namespace keymap
