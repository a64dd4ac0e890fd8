#pragma once

#include <string>

// The windowed part of the start-up, from the window kit to the end of the message loop, and
// its shutdown: the kit and its resources, the configuration and translation, the control
// classes, the data files, the single-instance check, the main window, the loop. Answers the
// exit code: the loop's (1 once the main window is destroyed), 0 when another instance runs.
int RunProgram(int& argc, char** argv, const std::wstring& programDirectory,
               const std::wstring& commandLine);
