#pragma once

#include <filesystem>
#include <string>

class QMenu;
class QWidget;

// The profile menu's entry for switching by application.

// Where no X11 desktop tells the active window (Wayland, no display), the entry says so and
// cannot be chosen.
void MarkWindowClassesUnavailable(QMenu& menu, int command);

// Asks for the window classes of `profile`, one a line, in a small dialog and keeps them in its
// folder. False only when they could not be written.
bool EditWindowClasses(QWidget& parent, const std::wstring& profile,
                       const std::filesystem::path& profileFolder);
