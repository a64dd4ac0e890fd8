#pragma once

#include <string>

// The start-up steps that need no window kit, in the program's order.

// The driver check (re-installing the drivers when the virtual device cannot be opened; the
// result is ignored), then every key, button and control of the virtual device released.
void PrepareDevices();

// The program directory becomes the current directory; false (traced) when it cannot.
bool EnterProgramDirectory(const std::wstring& directory);

// "macro.xml", "record.xml", "sidemodel.xml" and "ledeffect.xml" from `directory`, in this
// order, into their tables; a missing or broken file leaves its table at the defaults.
void LoadDataFiles(const std::wstring& directory);

// The same files loaded again after a profile switch replaced them: each table starts from its
// defaults, so nothing of the previous files stays where the new ones lack it.
void ReloadDataFiles(const std::wstring& directory);
