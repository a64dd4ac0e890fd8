/*
 * Loads and installs the translation for a language. For a running window, it also re-translates
 * the window's texts once the install has succeeded.
 */
#include "ui/main/LanguageSwitch.h"

#include "ui/kit/SApplication.h"
#include "ui/kit/SHostWnd.h"
#include "ui/main/QtTranslation.h"

bool InstallLanguage(kit::SApplication& app, Language language) {
    auto translator = app.LoadTranslator(language == Language::Chinese ? L"lang_cn" : L"lang_en");
    if (!translator) {
        return false;
    }
    // The name is read while `translator` still owns the translation, before it is moved into the
    // manager.
    app.Translators().SetLanguage(translator->Name());
    app.Translators().Install(std::move(translator));
    InstallQtTranslation(language);
    return true;
}

bool SwitchLanguage(kit::SApplication& app, kit::SHostWnd& window, Language language) {
    if (!InstallLanguage(app, language)) {
        return false;
    }
    // Reached only after a successful install, so a failed load leaves the window's texts as they
    // were.
    window.OnLanguageChanged();
    return true;
}
