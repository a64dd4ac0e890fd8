#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ActiveWindow.h"

class QMenu;
class QWidget;

// The profile menu's entry for switching by application.

// The entry names the desktop windows are followed on; where nothing tells the active window
// (no `desktop`), it says so and cannot be chosen.
void LabelWindowClassesEntry(QMenu& menu, int command, const std::wstring* desktop);

// Asks for the window classes of `profile`, one a line, in a small dialog that offers the
// applications of `openWindows`, and keeps them in its folder. False only when they could not
// be written.
bool EditWindowClasses(QWidget& parent, const std::wstring& profile,
                       const std::filesystem::path& profileFolder,
                       const std::vector<platform::WindowClass>& openWindows);
