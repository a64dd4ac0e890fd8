#pragma once

#include <string>
#include <vector>

#include "keymap/MacroGroup.h"

// Macro groups carried between machines and profiles as files in the format of "macro.xml"
// (its "macro" element; a whole "macro.xml" is also read).
namespace keymap {

// Writes `groups` crash-safely; false when the file could not be written.
bool ExportMacroGroups(const std::vector<MacroGroup>& groups, const std::wstring& path);

enum class ImportError {
    kNone,
    kUnreadable,  // missing, or not allowed to be read
    kDamaged,     // not well-formed XML
    kForeign,     // XML, but not macro groups
    kEmpty,       // macro groups, but none
};

struct ImportedGroups {
    ImportError error = ImportError::kNone;
    std::vector<MacroGroup> groups;
};

// The groups of a file, read strictly: the library reads anything into groups, but an import
// must refuse a file that is something else, before it changes anything.
ImportedGroups ReadMacroGroups(const std::wstring& path);

// The English text for the user.
const char* ImportErrorText(ImportError error);

}  // namespace keymap
