/*
 * Holds the application-wide resource index, value tables, image cache and skin pool, and runs the
 * main message loop. The constructor reads the index, registers the standard controls and installs
 * the reader roles, then becomes the instance Current() answers. LoadUiDef fills the string,
 * colour and skin tables, and the skins get their images through LoadImage. Images are cached by
 * reference, so each file is read once, and skins made by FindSkin are added to the pool. Run
 * hands the main window to Qt's event loop and destroys the window when the loop ends.
 */
#include "ui/kit/SApplication.h"

#include <QApplication>

#include "platform/Trace.h"
#include "ui/kit/AppLook.h"
#include "ui/kit/PictureFile.h"
#include "ui/kit/ReaderRoles.h"
#include "ui/kit/SHostWnd.h"
#include "ui/kit/StandardControls.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

// Set by the latest constructor and cleared only by the destructor of that same instance, so
// destroying an older instance leaves a newer one current.
SApplication* gCurrent = nullptr;

}  // namespace

SApplication::SApplication(const std::wstring& resourceFolder) {
    // A failed load is traced inside ResourceIndex; construction goes on with no resources.
    resources_.Load(resourceFolder);
    RegisterStandardControls(factory_);
    InstallReaderRoles();
    gCurrent = this;
}

SApplication::~SApplication() {
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

SApplication* SApplication::Current() {
    return gCurrent;
}

bool SApplication::LoadUiDef(std::wstring_view reference) {
    pugi::xml_document uidef;
    if (!LoadXml(uidef, reference)) {
        return false;
    }
    const auto root = uidef.document_element();
    pugi::xml_document table;
    // The same document is reused for each table. A table whose resource fails to load is skipped
    // and keeps what it held, and LoadUiDef still answers true once the uidef itself has loaded.
    if (LoadXml(table, Widen(root.child("string").attribute("src").value()))) {
        strings_.Load(table.document_element());
    }
    if (LoadXml(table, Widen(root.child("color").attribute("src").value()))) {
        colors_.Load(table.document_element());
        UseSkinColours(colors_);
    }
    if (LoadXml(table, Widen(root.child("skin").attribute("src").value()))) {
        // Skin images are resolved through LoadImage, so skins share the image cache.
        skins_.Load(table.document_element(),
                    [this](std::wstring_view image) { return LoadImage(image); });
    }
    return true;
}

bool SApplication::LoadXml(pugi::xml_document& document, std::wstring_view reference) const {
    const auto parts = SplitReference(reference);
    if (!parts) {
        platform::Trace("kit: '%s' is no resource reference (type:name)\n",
                        pugi::as_utf8(std::wstring(reference)).c_str());
        return false;
    }
    return resources_.LoadXml(document, parts->first, parts->second);
}

QPixmap SApplication::LoadImage(std::wstring_view reference) {
    // The std::less<> comparator lets the view be looked up without building a string. Only
    // successful loads are cached, so a missing image is searched for and traced again on every
    // call.
    const auto cached = images_.find(reference);
    if (cached != images_.end()) {
        return cached->second;
    }
    const std::wstring path = resources_.FilePath(reference);
    // The highest ratio of all screens, so that a window moved to the sharpest one stays sharp.
    const PictureFile file = ChoosePictureFile(ToQString(path), qApp->devicePixelRatio());
    QPixmap image;
    if (path.empty() || !image.load(file.path)) {
        platform::Trace("kit: no image '%s'\n", pugi::as_utf8(std::wstring(reference)).c_str());
        return {};
    }
    // This is the ratio of the file actually chosen. A pixmap of 64x64 pixels with ratio 2 covers
    // 32x32 logical pixels, so a sharper file is drawn at the same size.
    image.setDevicePixelRatio(file.ratio);
    images_.emplace(std::wstring(reference), image);
    return image;
}

SkinPtr SApplication::FindSkin(std::wstring_view name) {
    if (auto skin = skins_.Find(name)) {
        return skin;
    }
    // Checking the index first gives an unknown name a single "no skin" trace rather than an image
    // trace as well.
    if (resources_.FilePath(name).empty()) {
        platform::Trace("kit: no skin '%s'\n", pugi::as_utf8(std::wstring(name)).c_str());
        return nullptr;
    }
    const QPixmap image = LoadImage(name);
    if (image.isNull()) {
        return nullptr;
    }
    // The new skin is added to the pool under the name it was asked for.
    auto skin = std::make_shared<SSkin>(image, 1);
    skins_.Add(std::wstring(name), skin);
    return skin;
}

std::wstring SApplication::ResolveString(std::wstring_view text) const {
    if (auto value = strings_.Find(text)) {
        return *value;
    }
    return std::wstring(text);
}

TranslatorPtr SApplication::LoadTranslator(std::wstring_view name) const {
    pugi::xml_document document;
    if (!resources_.LoadXml(document, L"translator", name)) {
        return nullptr;
    }
    auto translator = std::make_shared<STranslator>();
    // A resource without a usable "language" element answers null, like a missing resource.
    if (!translator->Load(document.child("language"))) {
        return nullptr;
    }
    return translator;
}

int SApplication::Run(SHostWnd& mainWindow) {
    // A window destroyed before the loop (no keyboard at start) has asked for the end already,
    // when no loop was there to hear it.
    if (mainWindow.IsDestroyed()) {
        return kMainWindowQuitCode;
    }
    mainWindow_ = &mainWindow;
    // Closing the last window must not end the loop by itself, so the loop ends only through an
    // explicit quit.
    QApplication::setQuitOnLastWindowClosed(false);
    const int code = QApplication::exec();
    // Cleared before the window is destroyed, so MainWindow() answers null while the window is
    // being torn down.
    mainWindow_ = nullptr;
    mainWindow.DestroyWindow();
    return code;
}

}  // namespace kit
