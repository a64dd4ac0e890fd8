#pragma once

#include <string>
#include <vector>

// The four data files: "macro.xml", "record.xml", "sidemodel.xml" and "ledeffect.xml", each
// the saved form of one table.

// Their names, in the order they load.
std::vector<std::wstring> DataFileNames();

// The files from `directory`, in this order, into their tables; a missing or broken file
// leaves its table at the defaults. A file that is there but cannot be read or parsed is first
// renamed to "<name>.damaged-<time>" and traced, so no save of the defaults ever replaces it.
// An empty `directory` loads nothing, so the tables keep their defaults and save nowhere.
void LoadDataFiles(const std::wstring& directory);

// The same files loaded again after a profile switch replaced them: each table starts from its
// defaults, so nothing of the previous files stays where the new ones lack it.
void ReloadDataFiles(const std::wstring& directory);
