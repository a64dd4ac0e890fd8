#pragma once

#include <string>

#include "platform/FileSaver.h"

// The start-up steps that need no window kit, in the program's order.

// The driver check (re-installing the drivers when the virtual device cannot be opened; the
// result is ignored), then every key, button and control of the virtual device released.
void PrepareDevices();

// The program directory becomes the current directory; false (traced) when it cannot.
bool EnterProgramDirectory(const std::wstring& directory);

// The user's data folder, made (0700, with the missing folders above it) when it is missing.
// The start that makes it copies into it the data files an older run left in
// `programDirectory`; the program never writes its own directory. Answers the folder, which is
// empty when no home folder is known.
std::wstring PrepareDataFolder(const std::wstring& programDirectory);

// "macro.xml", "record.xml", "sidemodel.xml" and "ledeffect.xml" from `directory`, in this
// order, into their tables; a missing or broken file leaves its table at the defaults. A file
// that is there but cannot be read or parsed is first renamed to "<name>.damaged-<time>" and
// traced, so no save of the defaults ever replaces it. An empty `directory` loads nothing, so
// the tables keep their defaults and save nowhere.
void LoadDataFiles(const std::wstring& directory);

// While it lives, the four tables hand their saves to a thread of their own, so that no save
// holds the user-interface thread on the disk; ending, it writes what is still queued (a change
// made right before the window closes is kept) and the tables write at once again.
class BackgroundDataSaves {
public:
    BackgroundDataSaves();
    ~BackgroundDataSaves();
    BackgroundDataSaves(const BackgroundDataSaves&) = delete;
    BackgroundDataSaves& operator=(const BackgroundDataSaves&) = delete;

    // Flushed by whatever reads or copies the data files.
    platform::IFileSaver& Saver() { return saver_; }

private:
    platform::BackgroundFileSaver saver_;
};

// The same files loaded again after a profile switch replaced them: each table starts from its
// defaults, so nothing of the previous files stays where the new ones lack it.
void ReloadDataFiles(const std::wstring& directory);
