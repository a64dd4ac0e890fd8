#pragma once

#include <string>

// The user's data folder, made (0700, with the missing folders above it) when it is missing.
// The start that makes it copies into it the data files an older run left in
// `programDirectory`; the program never writes its own directory. Answers the folder, which is
// empty when no home folder is known.
std::wstring PrepareDataFolder(const std::wstring& programDirectory);
