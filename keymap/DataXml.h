#pragma once

#include <pugixml.hpp>

#include <string>

#include "keymap/MacroStep.h"

namespace keymap {

// Parses a data file. A file with nothing but an XML declaration, comments or white space (a
// saved empty table) loads as an empty document; a missing or malformed file gives false.
bool LoadDataDocument(pugi::xml_document& document, const std::wstring& path);

// The "item" element of a step, shared by the macro library and the key record table, which
// differ only in the base of the key code: 10 in "macro.xml", 16 in "record.xml".
void AppendStepElement(pugi::xml_node parent, const MacroStep& step, int codeBase);
// Reads a step from an element of any tag; missing attributes read as 0 or empty.
MacroStep ReadStepElement(pugi::xml_node element, int codeBase);

// Attribute text as a wide string, empty when the attribute is missing.
std::wstring ReadText(pugi::xml_attribute attribute);
uint32_t ReadUnsigned(pugi::xml_attribute attribute, int base = 10);

// Calls `visit` with each child element of `parent` in document order, whatever its tag;
// text, comments and other nodes are skipped.
template <typename Visit>
void ForEachElement(pugi::xml_node parent, Visit visit) {
    for (pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element) {
            visit(child);
        }
    }
}

}  // namespace keymap
