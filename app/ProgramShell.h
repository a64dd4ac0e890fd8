#pragma once

#include <string>

// The windowed part of the start-up, from the window kit to the end of the message loop, and
// its shutdown: the kit and its resources, the configuration and translation, the control
// classes, the data files, the single-instance check, the main window, the loop. Answers the
// exit code: the loop's (1 once the main window is destroyed), 0 when another instance runs.

// The window shown, hidden in the tray ("-hid"), or hidden at login (--autostart): a start at
// login leaves a running instance alone, and without the keyboard ends with no message, so a
// desktop session that begins without the keyboard greets nobody with a box.
enum class StartMode { kShown, kHidden, kAtLogin };

int RunProgram(int& argc, char** argv, const std::wstring& programDirectory, StartMode mode);
