#pragma once

#include "ui/main/LanguageSwitch.h"

// Qt's own texts (stock buttons, file dialogs, the input dialog) in `language`: for Chinese,
// Qt's catalogue "qtbase_zh_CN" from its translations folder (Debian's qt6-translations-l10n); for
// English, none. False, traced, when Chinese is asked for and none is installed; the texts stay
// English.
bool InstallQtTranslation(Language language);
