#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ActiveWindow.h"

class QMenu;
class QWidget;

// The profile menu's entry for switching by application.

// Where the active window is heard from.
struct WindowFollowing {
    // The desktop.
    std::wstring desktop;
    // The id of the desktop's extension that reports windows to the program, while it is off
    // (GNOME Shell's); empty otherwise.
    std::wstring offExtension;
};

// The entry names the desktop windows are followed on, or that its extension must be enabled
// first; where nothing tells the active window (no `following`), it says so and cannot be
// chosen.
void LabelWindowClassesEntry(QMenu& menu, int command, const WindowFollowing* following);

// Asks for the window classes of `profile`, one a line, in a small dialog that offers the
// applications of `openWindows` and tells where windows are followed (and how to enable the
// desktop's extension, where it is off), and keeps them in its folder. False only when they
// could not be written.
bool EditWindowClasses(QWidget& parent, const std::wstring& profile,
                       const std::filesystem::path& profileFolder,
                       const std::vector<platform::WindowClass>& openWindows,
                       const WindowFollowing& following);
