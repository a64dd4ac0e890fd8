#pragma once

#include <string>

// The program's command line: its arguments (without the program name) joined with single
// blanks, as the system hands a windowed program its whole command line.
std::wstring JoinCommandLine(int argc, const char* const* argv);

// Only the exact command line "-hid" starts with the main window hidden: no blank before or
// after it, no other case, nothing more.
bool StartsHidden(const std::wstring& commandLine);

// What the command line asks for. A line with no argument beginning with "--" starts the
// program as it always did ("-hid" or not); one with such an argument is one of the options
// below, on its own, and anything else there is refused. kStartAtLogin (--autostart) is the
// start the desktop's autostart and the user service make: hidden, and with neither a message
// when the keyboard is not plugged in nor another instance's window shown.
struct ProgramCommand {
    enum class Kind { kStart, kStartAtLogin, kHelp, kVersion, kListProfiles, kSwitchProfile, kBad };
    Kind kind = Kind::kStart;
    std::wstring profile;  // kSwitchProfile: the profile's name
    std::string problem;   // kBad: what is wrong, for the user
};

ProgramCommand ParseCommandLine(int argc, const char* const* argv);

// The text of --help.
std::string UsageText();

// Exit codes of the options.
constexpr int kExitDone = 0;
constexpr int kExitRefused = 2;
