/*
 * Builds, writes and removes the desktop entry that starts the program with the session.
 * SetAutostart finds the path under ConfigHome, creates the autostart folder through
 * MakePrivateFolder and writes AutostartEntryText through WriteFileAtomically. Turning the entry
 * off deletes the file. AutostartEnabled reads the same path back. RunningCommand picks the
 * command to write, preferring a $PATH name that leads to the running executable.
 */
#include "platform/AutostartEntry.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/Trace.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEntryName = "vhidkey.desktop";
constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";
constexpr std::string_view kSwitchedOff[] = {"Hidden=true", "X-GNOME-Autostart-enabled=false"};

// The string escapes every value of a desktop entry takes.
std::string EscapeValue(std::string_view text) {
    // A backslash becomes two and a newline becomes \n, so a\b is written as a\\b.
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// One argument of an Exec line: "%" doubled (field codes), quoted when it holds a reserved
// character, with the quote-level escapes inside the quotes.
std::string ExecArgument(std::string_view argument) {
    std::string text;
    for (const char c : argument) {
        // $HOME/x becomes "\$HOME/x", quoted because $ is reserved; 50% becomes 50%% and stays
        // unquoted, because % is not reserved.
        if (kEscapedInQuotes.find(c) != std::string_view::npos) {
            text += '\\';
        }
        text += c;
        if (c == '%') {
            text += '%';
        }
    }
    // The reserved test looks at the raw argument, so the backslashes added above never force
    // quotes by themselves.
    if (argument.find_first_of(kReservedInExec) == std::string_view::npos) {
        return text;
    }
    return '"' + text + '"';
}

bool SwitchedOff(const std::string& path) {
    std::ifstream in(path);
    // Whole lines are compared, so "Hidden = true" or a trailing space does not count. An
    // unreadable file yields no lines and reads as on.
    for (std::string line; std::getline(in, line);) {
        for (const std::string_view off : kSwitchedOff) {
            if (line == off) {
                return true;
            }
        }
    }
    return false;
}

bool RemoveEntry(const std::string& path) {
    std::error_code error;
    // A missing file is no error here, so turning off an absent entry succeeds.
    fs::remove(path, error);
    if (error) {
        Trace("autostart: %s not removed: %s\n", path.c_str(), error.message().c_str());
    }
    return !error;
}

}  // namespace

std::string AutostartEntryPath() {
    const std::wstring home = ConfigHome();
    return home.empty() ? std::string()
                        : pugi::as_utf8(home) + "/autostart/" + std::string(kEntryName);
}

bool AutostartEnabled() {
    const std::string path = AutostartEntryPath();
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error) && !SwitchedOff(path);
}

bool SetAutostart(bool enabled, const std::string& command, AutostartEntry kind) {
    const std::string path = AutostartEntryPath();
    // Only turning the entry on needs a command.
    if (path.empty() || (enabled && command.empty())) {
        Trace("autostart: no %s\n", path.empty() ? "home folder" : "command to start");
        return false;
    }
    if (!enabled) {
        return RemoveEntry(path);
    }
    return MakePrivateFolder(pugi::as_wide(fs::path(path).parent_path().string())) &&
           WriteFileAtomically(path, AutostartEntryText(command, kind));
}

std::string AutostartEntryText(const std::string& command, AutostartEntry kind) {
    std::ostringstream text;
    // Exec gets the quoting of ExecArgument and then the string escapes, so a backslash added by
    // quoting is doubled again: a"b goes out as "a\\"b". TryExec gets the string escapes only.
    text << "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=vhidkey\n"
            "Comment=Key functions and macros of the gaming keyboard, in the tray\n"
         << "TryExec=" << EscapeValue(command) << "\n"
         << "Exec=" << EscapeValue(ExecArgument(command)) << " --autostart\n"
         << "Icon=vhidkey\n"
            "Terminal=false\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n";
    if (kind == AutostartEntry::kBesideService) {
        text << "X-systemd-skip=true\n";
    }
    return text.str();
}

std::string CommandFor(const std::string& program, const std::string& searchPath) {
    const fs::path name = fs::path(program).filename();
    std::istringstream folders(searchPath);
    // Empty and relative entries give relative candidates, which the next test skips.
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::error_code error;
        const fs::path candidate = fs::path(folder) / name;
        // equivalent follows links and fails on a missing candidate, so a $PATH link to
        // /opt/app/bin/app is chosen over that path itself.
        if (candidate.is_absolute() && fs::equivalent(candidate, program, error)) {
            return candidate.string();
        }
    }
    return program;
}

std::string RunningCommand() {
    std::error_code error;
    // When the link cannot be read, the path is empty and CommandFor answers an empty command,
    // which SetAutostart refuses.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    const char* searchPath = std::getenv("PATH");
    return CommandFor(program.string(), searchPath ? searchPath : "");
}

}  // namespace platform
