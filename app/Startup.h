#pragma once

#include <string>

// The start-up steps that need no window kit, in the program's order.

// The driver check (re-installing the drivers when the virtual device cannot be opened; the
// result is ignored), then every key, button and control of the virtual device released.
void PrepareDevices();

// The program directory becomes the current directory; false (traced) when it cannot.
bool EnterProgramDirectory(const std::wstring& directory);
