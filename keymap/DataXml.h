#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "keymap/MacroStep.h"
#include "platform/FileSaver.h"

namespace keymap {

// Parses a data file into `document`. An empty path gives false and changes nothing; any
// other path is stored in `boundPath` first, so that the next save creates the file there even
// when this load fails. A file with nothing but an XML declaration, comments or white space (a
// saved empty table) loads as an empty document; a missing or malformed file gives false, and
// one that is there but cannot be read or parsed is first moved aside and traced
// (platform::ReadDataFile), so that the next save cannot lose it.
bool LoadDataFile(const std::wstring& path, std::wstring& boundPath, pugi::xml_document& document);
// Hands a data file to `saver`, which replaces it crash-safely; false for an empty path or when
// the saver answers false.
bool SaveDataFile(const pugi::xml_document& document, const std::wstring& path,
                  platform::IFileSaver& saver);

// Steps are written as "item" elements alike in both data files, which differ only in the base
// of the key code: 10 in "macro.xml", 16 in "record.xml".
void AppendStepElements(pugi::xml_node parent, const std::vector<MacroStep>& steps, int codeBase);
// Every child element of `parent` is a step, whatever its tag; missing attributes read as 0 or
// empty, and values are brought into the dialog's ranges (ClampStep).
std::vector<MacroStep> ReadStepElements(pugi::xml_node parent, int codeBase);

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
