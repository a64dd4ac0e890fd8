#pragma once

#include <pugixml.hpp>

#include <QString>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/kit/SApplication.h"
#include "ui/kit/SHostWnd.h"

// The built program's resource folder (<program dir>/uires), loaded as the program loads it:
// the UI definition, the named ids and the program's controls.
class UiresSession {
public:
    UiresSession();
    ~UiresSession();
    UiresSession(const UiresSession&) = delete;
    UiresSession& operator=(const UiresSession&) = delete;

    kit::SApplication& App() { return *app_; }
    // Builds a host window from the layout "LAYOUT:<name>"; null when the layout fails.
    std::unique_ptr<kit::SHostWnd> Build(const wchar_t* layout);
    // Installs the translator "translator:<name>" and switches the language to it.
    bool UseLanguage(const wchar_t* name);

private:
    std::unique_ptr<kit::SApplication> app_;
};

QString ProgramDir();
QString UiresDir();

// Every element of a resource document, depth first.
std::vector<pugi::xml_node> AllElements(const pugi::xml_document& document);

// The layouts, the menus and the texts the code sets through the translators.
extern const wchar_t* const kLayouts[3];
extern const wchar_t* const kMenus[2];
std::vector<std::wstring> CodeTexts();
