#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <thread>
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
    // Waits for a file still being read (at most kMaxImportBytes of it); its groups are dropped.
    ~MacroGroupFiles();
    MacroGroupFiles(const MacroGroupFiles&) = delete;
    MacroGroupFiles& operator=(const MacroGroupFiles&) = delete;

    // Asks whether to export the group at `selected` (when there is one) or all groups, then
    // for the file, and writes it.
    void Export(int32_t selected);

    using Imported = std::function<void(std::vector<MacroGroup> groups)>;
    // Asks for a file and reads it on a thread of its own, so that a large file the user picked
    // never holds the window; back on the window's thread, hands its groups to `imported`, or
    // tells why the file was refused. Nothing when cancelled, or while a file is being read.
    void Import(Imported imported);
    // A file is being read.
    bool Importing() const { return importing_; }

    // What stands in for the file dialog: the path chosen to save to (`save`) or to open, empty
    // for a cancel. Nothing restores the file dialog.
    using FileChoice = std::function<QString(bool save)>;
    static void SetFileChoiceForTesting(FileChoice choice);

private:
    void Tell(const char* text);
    QString ChooseFile(bool save);

    QWidget& owner_;
    const MacroLibrary& library_;
    bool importing_ = false;
    std::thread reader_;
    // Receives the reader's result on the window's thread; gone with this object, and with it
    // a result not yet delivered.
    QObject resultReceiver_;
};
