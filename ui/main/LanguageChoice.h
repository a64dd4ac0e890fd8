#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/main/LanguageSwitch.h"

// The file in the user's data folder that keeps the language chosen in the "more" menu.
constexpr const wchar_t* kLanguageChoiceFile = L"language.xml";

// The language the program starts in, in this order: the user's own choice (`saved`, kept in
// the data folder); else the desktop's locale (`localeName` as "zh_CN", "en_GB"), when it is
// Chinese or English; else the language "config.xml" names for the program folder.
Language StartLanguage(std::optional<Language> saved, std::string_view localeName,
                       bool configChinese);

// The user's choice kept in the file at `path` (an element "local" whose "language" is "cn" or
// "en", as in "config.xml"); nothing when the file is missing, damaged or names neither.
std::optional<Language> ReadLanguageChoice(const std::wstring& path);

// Keeps `language` as the user's choice in the file at `path`, replaced atomically. False
// (traced) when it cannot be written or `path` is empty.
bool SaveLanguageChoice(const std::wstring& path, Language language);
