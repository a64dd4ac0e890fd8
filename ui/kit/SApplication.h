#pragma once

#include <pugixml.hpp>

#include <QColor>
#include <QPixmap>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/ClassFactory.h"
#include "ui/kit/NamedIdTable.h"
#include "ui/kit/ResourceIndex.h"
#include "ui/kit/Skin.h"
#include "ui/kit/Timeline.h"
#include "ui/kit/Translator.h"
#include "ui/kit/ValueTables.h"

namespace kit {

class SHostWnd;

// The kit's application object: the resource folder, the named-id, string, colour and skin
// tables, the translators, the class factory and the timeline. One exists at a time (created
// after the QApplication); controls reach it through Current().
class SApplication {
public:
    // Reads the resource folder's index; the standard controls are registered.
    explicit SApplication(const std::wstring& resourceFolder);
    ~SApplication();
    SApplication(const SApplication&) = delete;
    SApplication& operator=(const SApplication&) = delete;

    static SApplication* Current();

    // Reads the UI definition, which names the string, colour and skin tables:
    //   <uidef><string src="values:string"/><color src="values:color"/>
    //          <skin src="values:skin"/></uidef>
    bool LoadUiDef(std::wstring_view reference);

    const ResourceIndex& Resources() const { return resources_; }
    NamedIdTable& NamedIds() { return namedIds_; }
    const StringTable& Strings() const { return strings_; }
    SkinPool& Skins() { return skins_; }
    STranslatorMgr& Translators() { return translators_; }
    ClassFactory& Factory() { return factory_; }
    Timeline& GetTimeline() { return timeline_; }

    // Loads the XML resource "type:name"; false (traced) when missing or malformed.
    bool LoadXml(pugi::xml_document& document, std::wstring_view reference) const;
    // The image resource "type:name"; a null pixmap when there is none.
    QPixmap LoadImage(std::wstring_view reference);
    // A skin of the skin table, else a one-state skin of the image resource of that name.
    SkinPtr FindSkin(std::wstring_view name);
    std::optional<QColor> ResolveColor(std::wstring_view value) const {
        return colors_.Resolve(value);
    }
    // The value of the named string `text`, else `text` itself.
    std::wstring ResolveString(std::wstring_view text) const;
    // The translator of the resource "translator:<name>" ("language" element), or null.
    TranslatorPtr LoadTranslator(std::wstring_view name) const;

    // Runs the message loop until the main window is destroyed; answers the loop's exit code
    // (kMainWindowQuitCode at once for a window destroyed before). The window is destroyed
    // when the loop ends, if it still exists.
    int Run(SHostWnd& mainWindow);
    SHostWnd* MainWindow() const { return mainWindow_; }
    // The exit code that ends the loop when the main window is destroyed.
    static constexpr int kMainWindowQuitCode = 1;

private:
    ResourceIndex resources_;
    NamedIdTable namedIds_;
    StringTable strings_;
    ColorTable colors_;
    SkinPool skins_;
    STranslatorMgr translators_;
    ClassFactory factory_;
    Timeline timeline_;
    std::map<std::wstring, QPixmap, std::less<>> images_;
    SHostWnd* mainWindow_ = nullptr;
};

}  // namespace kit
