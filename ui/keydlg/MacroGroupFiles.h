#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "keymap/MacroGroup.h"

class QWidget;
class MacroLibrary;

// The key function dialog's Import and Export buttons: files chosen in a file dialog, in
// the format of "macro.xml". Every failure is told in a message box; a file that cannot be
// imported changes nothing.
class MacroGroupFiles {
public:
    MacroGroupFiles(QWidget& owner, const MacroLibrary& library)
        : owner_(owner), library_(library) {}

    // Asks whether to export the group at `selected` (when there is one) or all groups, then
    // for the file, and writes it.
    void Export(int32_t selected);
    // Asks for a file and answers its groups; nothing when cancelled or refused.
    std::optional<std::vector<MacroGroup>> Import();

    // What stands in for the file dialog: the path chosen to save to (`save`) or to open, empty
    // for a cancel. Nothing restores the file dialog.
    using FileChoice = std::function<QString(bool save)>;
    static void SetFileChoiceForTesting(FileChoice choice);

private:
    void Tell(const char* text);
    QString ChooseFile(bool save);

    QWidget& owner_;
    const MacroLibrary& library_;
};
