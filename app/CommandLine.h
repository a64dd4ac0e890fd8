#pragma once

#include <string>

// The program's command line: its arguments (without the program name) joined with single
// blanks, as the system hands a windowed program its whole command line.
std::wstring JoinCommandLine(int argc, const char* const* argv);

// Only the exact command line "-hid" starts with the main window hidden: no blank before or
// after it, no other case, nothing more.
bool StartsHidden(const std::wstring& commandLine);
