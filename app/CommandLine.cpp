/*
 * Turns argv into a ProgramCommand and gives the help text. ParseCommandLine looks for any
 * argument starting with "--": with none it is a plain start, otherwise that option must be the
 * first argument. ParseOptions then checks the option and the count of what follows, building a
 * kBad command with a message on any mismatch. Profile names pass ProfileNameFromBytes and
 * CheckProfileName before a kSwitchProfile is made. JoinCommandLine and StartsHidden serve the
 * older start form, where the whole line is compared to "-hid".
 */
#include "app/CommandLine.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "profiles/ProfileName.h"

namespace {

constexpr std::string_view kProfileOption = "--profile";

bool IsOption(std::string_view argument) {
    return argument.starts_with("--");
}

ProgramCommand Bad(std::string problem) {
    return ProgramCommand{ProgramCommand::Kind::kBad, {}, std::move(problem)};
}

ProgramCommand ProfileCommand(const std::string& name) {
    const std::optional<std::wstring> wide = ProfileNameFromBytes(name);
    if (!wide) {
        // Not echoed: the bytes are no text a terminal shows faithfully.
        return Bad("--profile: the name is no UTF-8 text");
    }
    // Here the rejected name is echoed, since it decoded as UTF-8.
    if (const ProfileError error = CheckProfileName(*wide); error != ProfileError::kNone) {
        return Bad("--profile \"" + name + "\": " + ProfileErrorText(error));
    }
    return ProgramCommand{ProgramCommand::Kind::kSwitchProfile, *wide, {}};
}

// The arguments of an option line: one option, and a name after --profile.
ProgramCommand ParseOptions(const std::vector<std::string>& arguments) {
    const std::string& option = arguments.front();
    const std::size_t count = arguments.size();
    if (option == kProfileOption) {
        // The name is the next argument: "--profile Work" passes, while "--profile" alone,
        // "--profile a b" and "--profile --help" are refused.
        if (count != 2 || IsOption(arguments[1])) {
            return Bad("--profile needs the name of a profile and nothing more");
        }
        return ProfileCommand(arguments[1]);
    }
    // The joined form "--profile=Work" takes the name after "=", so "--profile=" hands an empty
    // name to CheckProfileName to judge.
    if (option.starts_with(std::string(kProfileOption) + "=")) {
        return count == 1 ? ProfileCommand(option.substr(kProfileOption.size() + 1))
                          : Bad(option + " takes nothing more");
    }
    const std::pair<std::string_view, ProgramCommand::Kind> plain[] = {
        {"--help", ProgramCommand::Kind::kHelp},
        {"--version", ProgramCommand::Kind::kVersion},
        {"--list-profiles", ProgramCommand::Kind::kListProfiles},
        {"--autostart", ProgramCommand::Kind::kStartAtLogin},
    };
    // Exact matches only: "--helpx" or "--HELP" fall through to the unknown option.
    for (const auto& [name, kind] : plain) {
        if (option == name) {
            return count == 1 ? ProgramCommand{kind, {}, {}} : Bad(option + " takes nothing more");
        }
    }
    return Bad("unknown option " + option);
}

}  // namespace

std::wstring JoinCommandLine(int argc, const char* const* argv) {
    std::wstring line;
    // Starts at 1 to leave out the program name: argv {"vhidkey", "-hid"} gives L"-hid", and
    // {"vhidkey"} alone gives an empty line.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += L' ';
        }
        line += pugi::as_wide(argv[i]);
    }
    return line;
}

bool StartsHidden(const std::wstring& commandLine) {
    return commandLine == L"-hid";
}

ProgramCommand ParseCommandLine(int argc, const char* const* argv) {
    // min(argc, 1) skips the program name and still gives an empty range when argc is 0.
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    std::size_t firstOption = 0;
    while (firstOption < arguments.size() && !IsOption(arguments[firstOption])) {
        ++firstOption;
    }
    if (firstOption == arguments.size()) {
        return ProgramCommand{};
    }
    // An option must come first: "-hid --help" is refused, naming both arguments.
    if (firstOption != 0) {
        return Bad("\"" + arguments.front() + "\" cannot come with " + arguments[firstOption]);
    }
    return ParseOptions(arguments);
}

std::string UsageText() {
    return "Usage: vhidkey [-hid | OPTION]\n"
           "Sets the keyboard's lighting and re-assigns its keys, from the tray.\n"
           "\n"
           "  -hid                  start with the window hidden in the tray\n"
           "  --autostart           start hidden in the tray when the keyboard is plugged in;\n"
           "                        without it, or with the program running, end quietly\n"
           "                        (the start with the desktop)\n"
           "  --profile NAME        switch the running program to the profile NAME; without\n"
           "                        one running, NAME is the profile the next start uses\n"
           "  --list-profiles       list the profiles, the active one marked with '*'\n"
           "  --help                show this text\n"
           "  --version             show the program's version\n"
           "\n"
           "Exit status: 0 done, 2 refused (unknown option, no such profile).\n";
}
