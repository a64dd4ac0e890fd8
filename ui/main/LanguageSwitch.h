#pragma once

namespace kit {
class SApplication;
class SHostWnd;
}  // namespace kit

enum class Language { Chinese, English };

// Loads the translation of `language` ("translator:lang_cn" or "translator:lang_en") and
// installs it under its own name as the application's language, with Qt's own translation of
// its stock texts. False, and the current language kept, when it does not load.
bool InstallLanguage(kit::SApplication& app, Language language);

// InstallLanguage, then every text of `window` is translated again (language-changed event).
bool SwitchLanguage(kit::SApplication& app, kit::SHostWnd& window, Language language);
