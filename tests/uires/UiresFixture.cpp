/*
 * Sets up the shared ground for the resource tests: the list of layouts and menus, the program and
 * resource folder paths, and a session that runs one kit application over the resource folder. The
 * session's constructor points the platform's program directory at the build's program folder
 * before it creates the application, then loads the UI definition, installs the named id table and
 * registers the program's own controls; the destructor undoes this in reverse. Build and
 * UseLanguage act on a live session. AllElements flattens a parsed document for attribute scans,
 * and CodeTexts gathers the texts the code itself shows, including names read from the shipped
 * configuration.
 */
#include "UiresFixture.h"

#include "platform/ProgramDir.h"
#include "ui/controls/ProgramControls.h"
#include "ui/keydlg/FunctionChoice.h"
#include "ui/kit/Text.h"
#include "uires/NamedIds.h"

// The three layouts CollectPictureUse scans; the same names appear in RequiredResources.
const wchar_t* const kLayouts[3] = {L"LAYOUT:XML_MAINWND", L"LAYOUT:macro",
                                    L"LAYOUT:SYS_XML_MSGBOX"};
const wchar_t* const kMenus[2] = {L"SMENU:menu_tray", L"SMENUEX:menu_more"};

QString ProgramDir() {
    return QStringLiteral(VHK_PROGRAM_DIR);
}

// The resource folder lies directly under the program folder given by VHK_PROGRAM_DIR.
QString UiresDir() {
    return ProgramDir() + "/uires";
}

// The program directory is set before the application is created, so anything resolved against it
// during construction sees the build's folder. Automatic running of the timeline is switched off
// before any window exists.
UiresSession::UiresSession() {
    platform::SetProgramDirectoryForTesting(ProgramDir().toStdWString());
    app_ = std::make_unique<kit::SApplication>(UiresDir().toStdWString());
    app_->LoadUiDef(L"uidef:xml_init");
    app_->NamedIds().Set(uires::NamedIds());
    app_->GetTimeline().SetAutomatic(false);
    RegisterProgramControls(app_->Factory());
}

// The application is destroyed first, while the directory override still holds; the empty string
// then clears the override.
UiresSession::~UiresSession() {
    app_.reset();
    platform::SetProgramDirectoryForTesting({});
}

// Returns null when Create fails, so callers verify the pointer before using it.
std::unique_ptr<kit::SHostWnd> UiresSession::Build(const wchar_t* layout) {
    auto host = std::make_unique<kit::SHostWnd>(layout);
    return host->Create() ? std::move(host) : nullptr;
}

// Returns false when the translator cannot be loaded. Otherwise the language is set to the
// translator's own name and the translator is installed.
bool UiresSession::UseLanguage(const wchar_t* name) {
    kit::TranslatorPtr translator = app_->LoadTranslator(name);
    if (!translator) {
        return false;
    }
    app_->Translators().SetLanguage(translator->Name());
    app_->Translators().Install(translator);
    return true;
}

// Collects element nodes only, in traversal order. The handles stay usable only while the document
// lives. The const_cast is needed because traverse is not const; the walker only reads.
std::vector<pugi::xml_node> AllElements(const pugi::xml_document& document) {
    std::vector<pugi::xml_node> elements;
    struct Walker : pugi::xml_tree_walker {
        std::vector<pugi::xml_node>* out;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element) {
                out->push_back(node);
            }
            return true;
        }
    } walker;
    walker.out = &elements;
    const_cast<pugi::xml_document&>(document).traverse(walker);
    return elements;
}

// The fixed texts come first, then the text of each of the seven choice problems, then the name
// attribute of each child of the funkey and combkey lists in the configuration file. If the file
// does not load, those lists add nothing.
std::vector<std::wstring> CodeTexts() {
    std::vector<std::wstring> texts = {
        // The main window's messages, caption and version label.
        L"Warning", L"Please insert USB device!", L"Please insert USB device",
        L"The firmware is already the latest version and no upgrade is required.",
        L"All settings will be restored, are you sure you want to continue?", L"Firmware", L": ",
        L"Early version", L"Keyboard not connected",
        L"No newer firmware is available for this keyboard.", L"Speed", L"Brightness",
        // The message box's buttons, the recording switch and the step states.
        L"OK", L"Cancel", L"Start record", L"Stop record", L"key down", L"key up",
        // Why the recording switch springs back.
        L"No macro group is selected, so nothing can be recorded. Select or add a group first."};
    // Why the key function dialog's OK would assign nothing.
    for (const ChoiceProblem problem :
         {ChoiceProblem::NoGroup, ChoiceProblem::EmptyGroup, ChoiceProblem::NoSingleKey,
          ChoiceProblem::NoMediaKey, ChoiceProblem::NoCombination, ChoiceProblem::EmptyCombination,
          ChoiceProblem::UnknownKind}) {
        texts.emplace_back(ChoiceProblemText(problem));
    }
    // The names of the media keys and key combinations of the shipped configuration.
    pugi::xml_document config;
    config.load_file(VHK_CONFIG_XML);
    for (const char* list : {"funkey", "combkey"}) {
        for (const auto& entry : config.child(list).children()) {
            texts.push_back(kit::Widen(entry.attribute("name").value()));
        }
    }
    return texts;
}
