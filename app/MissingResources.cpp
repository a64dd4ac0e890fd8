/*
 * Decides at start-up whether the resource folder can build the main window by looking up its
 * layout, and on failure traces the folder and shows a critical box when a display exists.
 */
#include "app/MissingResources.h"

#include <QFileInfo>
#include <QMessageBox>

#include "platform/Trace.h"
#include "ui/kit/SApplication.h"
#include "ui/main/Warnings.h"

namespace {
constexpr const wchar_t* kMainLayoutType = L"LAYOUT";
constexpr const wchar_t* kMainLayoutName = L"XML_MAINWND";
}  // namespace

bool ResourceFolderUsable(const kit::SApplication& app) {
    if (app.Resources().Has(kMainLayoutType, kMainLayoutName)) {
        return true;
    }
    // Made absolute so the message names the real place even when the folder was given as a
    // relative path.
    const QString folder =
        QFileInfo(QString::fromStdWString(app.Resources().Folder())).absoluteFilePath();
    const QString text = QStringLiteral(
                             "The program's resource folder is missing or damaged:\n%1\n\n"
                             "Install the program again.")
                             .arg(folder);
    platform::Trace("start-up: resource folder %s is missing or has no main window layout\n",
                    folder.toUtf8().constData());
    // Nobody could answer a box without a display; the trace says it there.
    if (KitWarnings::HasDisplay()) {
        QMessageBox::critical(nullptr, QStringLiteral("vhidkey"), text);
    }
    return false;
}
