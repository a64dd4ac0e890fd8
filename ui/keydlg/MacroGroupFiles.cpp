/*
 * Runs export and import of macro groups through a file dialog, or through the test hook that
 * replaces it. Export copies the chosen groups and writes them on the window's thread. Import
 * reads on a worker thread and posts the result back through resultReceiver_. So importing_ is
 * touched only on the window's thread, and a second Import is refused until that result arrives.
 */
#include "ui/keydlg/MacroGroupFiles.h"

#include <pugixml.hpp>

#include <QCursor>
#include <QFileDialog>
#include <QMenu>

#include <memory>
#include <utility>

#include "keymap/MacroLibrary.h"
#include "keymap/MacroTransfer.h"
#include "ui/keydlg/FileDialogFolder.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SMessageBox.h"

namespace {

std::wstring TranslatedText(std::wstring_view text) {
    kit::SApplication* app = kit::SApplication::Current();
    // The translators get an empty context; without an application the English text is shown.
    return app ? app->Translators().Translate(L"", text) : std::wstring(text);
}

QString Translated(std::wstring_view text) {
    return QString::fromStdWString(TranslatedText(text));
}

// The file dialog's filters, in the user's language.
QString Filters() {
    // In English: "Macro groups (*.xml);;All files (*)".
    return Translated(L"Macro groups") + QStringLiteral(" (*.xml);;") + Translated(L"All files") +
           QStringLiteral(" (*)");
}

MacroGroupFiles::FileChoice& TestFileChoice() {
    // Shared by every instance: once set, it replaces the dialog everywhere.
    static MacroGroupFiles::FileChoice choice;
    return choice;
}

}  // namespace

void MacroGroupFiles::Export(int32_t selected) {
    std::vector<MacroGroup> groups;
    const MacroGroup* chosen = selected >= 0 ? library_.GetGroup(selected) : nullptr;
    if (chosen) {
        QMenu menu(&owner_);
        QAction* one = menu.addAction(Translated(L"Export the selected group…"));
        menu.addAction(Translated(L"Export all groups…"));
        QAction* answer = menu.exec(QCursor::pos());
        // Dismissing the menu cancels the export.
        if (!answer) {
            return;
        }
        if (answer == one) {
            groups.push_back(*chosen);
        }
    }
    // Choosing "all", or having no selected group, exports every group.
    if (groups.empty()) {
        for (int32_t i = 0; i < library_.GroupCount(); ++i) {
            groups.push_back(*library_.GetGroup(i));
        }
    }
    const QString path = ChooseFile(true);
    if (!path.isEmpty() && !keymap::ExportMacroGroups(groups, path.toStdWString())) {
        Tell("The file could not be written.");
    }
}

MacroGroupFiles::~MacroGroupFiles() {
    if (reader_.joinable()) {
        reader_.join();
    }
}

void MacroGroupFiles::Import(Imported imported) {
    if (importing_) {
        return;
    }
    const QString path = ChooseFile(false);
    if (path.isEmpty()) {
        return;
    }
    // Assigning a new thread to a joinable std::thread calls std::terminate, so the finished one
    // is joined first.
    if (reader_.joinable()) {
        reader_.join();  // the last reader, which has handed its result over already
    }
    importing_ = true;
    reader_ = std::thread([this, path = path.toStdWString(), imported = std::move(imported)] {
        // The shared pointer lets the queued call carry the result without copying its groups.
        auto read = std::make_shared<keymap::ImportedGroups>(keymap::ReadMacroGroups(path));
        // Queued to resultReceiver_, the call runs on the window's thread; if the receiver is
        // destroyed first, Qt drops it.
        QMetaObject::invokeMethod(
            &resultReceiver_,
            [this, read, imported] {
                importing_ = false;
                if (read->error != keymap::ImportError::kNone) {
                    Tell(keymap::ImportErrorText(read->error));
                    return;
                }
                imported(std::move(read->groups));
            },
            Qt::QueuedConnection);
    });
}

void MacroGroupFiles::SetFileChoiceForTesting(FileChoice choice) {
    TestFileChoice() = std::move(choice);
}

QString MacroGroupFiles::ChooseFile(bool save) {
    // The hook also skips RememberFileDialogFolder.
    if (TestFileChoice()) {
        return TestFileChoice()(save);
    }
    const QString folder = FileDialogFolder();
    // Qt's own dialog, which takes the program's dark palette; a desktop's shows in its own
    // colours between the program's windows.
    const auto options = QFileDialog::DontUseNativeDialog;
    const QString path =
        save ? QFileDialog::getSaveFileName(&owner_, Translated(L"Export groups"),
                                            folder + QStringLiteral("/macro-groups.xml"), Filters(),
                                            nullptr, options)
             : QFileDialog::getOpenFileName(&owner_, Translated(L"Import groups"), folder,
                                            Filters(), nullptr, options);
    // A cancel gives an empty path, which leaves the remembered folder as it was.
    RememberFileDialogFolder(path);
    return path;
}

void MacroGroupFiles::Tell(const char* text) {
    // pugixml widens the narrow text as UTF-8 before it is translated.
    kit::SMessageBox(&owner_, TranslatedText(pugi::as_wide(text)), TranslatedText(L"Warning"),
                     kit::MessageButtons::Ok);
}
