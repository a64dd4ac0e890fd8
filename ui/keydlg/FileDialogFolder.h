#pragma once

#include <QString>

// Where the macro file dialogs open: the folder of the file last chosen in one of them while
// the program runs, else the user's home. Never the current folder, which is the program's own
// (read-only when installed).
QString FileDialogFolder();
// Keeps the folder of `chosenFile` for the next dialog; an empty path (a cancel) keeps the last.
void RememberFileDialogFolder(const QString& chosenFile);
