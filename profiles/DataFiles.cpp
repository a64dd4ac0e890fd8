/*
 * Loads the four tables from a data folder by joining each table's file name to the folder with a
 * slash; DataFileNames lists the same names in the same order.
 */
#include "profiles/DataFiles.h"

#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"

std::vector<std::wstring> DataFileNames() {
    return {MacroLibrary::kFileName, KeyRecordTable::kFileName, SideFileFormat::kFileName,
            EffectFileFormat::kFileName};
}

void LoadDataFiles(const std::wstring& directory) {
    // Without a folder the tables keep their defaults and save nowhere.
    if (directory.empty()) {
        return;
    }
    // For example, a directory of "/home/u/data" gives the path "/home/u/data/macro.xml" for the
    // macro library.
    const std::wstring prefix = directory + L"/";
    MacroLibrary::Instance().Load(prefix + MacroLibrary::kFileName);
    KeyRecordTable::Instance().Load(prefix + KeyRecordTable::kFileName);
    SideLightTable::Instance().load(prefix + SideFileFormat::kFileName);
    LedEffectTable::Instance().load(prefix + EffectFileFormat::kFileName);
}

void ReloadDataFiles(const std::wstring& directory) {
    const std::wstring prefix = directory + L"/";
    // For the macro library, Reset followed by Load is how it starts from its defaults; the other
    // three tables each have a reload call of their own.
    MacroLibrary::Instance().Reset();
    MacroLibrary::Instance().Load(prefix + MacroLibrary::kFileName);
    KeyRecordTable::Instance().Reload(prefix + KeyRecordTable::kFileName);
    SideLightTable::Instance().reload(prefix + SideFileFormat::kFileName);
    LedEffectTable::Instance().reload(prefix + EffectFileFormat::kFileName);
}
