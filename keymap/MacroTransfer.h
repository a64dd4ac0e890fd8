#pragma once

#include <cstddef>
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
    kOutOfRange,  // a step the key function dialog could not make (keymap/MacroLimits.h)
    kTooLarge,    // above kMaxImportBytes
};

// About 70,000 steps fit in 4 MB, where a real file of macro groups holds some hundreds. A larger
// file is not read at all, so one chosen by mistake costs neither time nor memory.
inline constexpr std::size_t kMaxImportBytes = 4u << 20;

struct ImportedGroups {
    ImportError error = ImportError::kNone;
    std::vector<MacroGroup> groups;
};

// The groups of a file, read strictly: the library reads anything into groups, but an import
// must refuse a file that is something else, or holds values out of range, before it changes
// anything. Touches nothing but the file, so it may run on any thread.
ImportedGroups ReadMacroGroups(const std::wstring& path);

// The English text for the user.
const char* ImportErrorText(ImportError error);

}  // namespace keymap
