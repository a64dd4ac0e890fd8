/*
 * Holds the last chosen folder in a static for the life of the process; a remembered folder that
 * no longer exists falls back to home.
 */
#include "ui/keydlg/FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString& LastFolder() {
    static QString folder;
    return folder;
}

}  // namespace

QString FileDialogFolder() {
    const QString& last = LastFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void RememberFileDialogFolder(const QString& chosenFile) {
    if (!chosenFile.isEmpty()) {
        LastFolder() = QFileInfo(chosenFile).absolutePath();
    }
}
