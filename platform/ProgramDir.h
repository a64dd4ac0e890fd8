#pragma once

#include <string>
#include <string_view>

namespace platform {

// The directory of the running executable (/proc/self/exe), without a trailing separator.
// config.xml, uires/ and driver/ lie in it, read only; the data files live in the user's data
// folder (DataFolder.h).
std::wstring ProgramDirectory();

// ProgramDirectory() + "/" + name.
std::wstring ProgramFilePath(std::wstring_view name);

// Test hook: makes ProgramDirectory() answer `directory` (empty restores the real one).
void SetProgramDirectoryForTesting(std::wstring directory);

// The folder of the driver sockets and socket HID devices: $VHID_ROOT, else "/run/vhid".
std::string VhidRoot();

}  // namespace platform
