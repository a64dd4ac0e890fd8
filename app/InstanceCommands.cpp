/*
 * Passes commands between a command-line process and a running instance, and carries them out on
 * the profile store. The asking side turns its command into a one-line request with RequestLine.
 * The instance parses it back with CommandOfRequest, runs CarryOut and sends the text from
 * EncodeAnswer. The asker then reads the exit code and text back with DecodeAnswer. CarryOut only
 * reads the store; the change is made by the switchTo it is given.
 */
#include "app/InstanceCommands.h"

#include <pugixml.hpp>

#include <string_view>

#include "platform/NumberText.h"

namespace {

constexpr std::string_view kShow = "show";
constexpr std::string_view kList = "list-profiles";
constexpr std::string_view kProfile = "profile ";

std::string Quoted(const std::wstring& name) {
    return "\"" + pugi::as_utf8(name) + "\"";
}

CommandAnswer ListProfiles(const ProfileStore& store) {
    CommandAnswer answer;
    for (const std::wstring& name : store.List()) {
        // The active profile gets "* " and the others two blanks, so the names line up.
        answer.text += (name == store.Active() ? "* " : "  ") + pugi::as_utf8(name) + "\n";
    }
    return answer;
}

CommandAnswer Switch(const std::wstring& name, const ProfileStore& store,
                     const std::function<ProfileError(const std::wstring&)>& switchTo,
                     Running running) {
    if (const ProfileError error = switchTo(name); error != ProfileError::kNone) {
        std::string text = "vhidkey: profile " + Quoted(name) + ": " + ProfileErrorText(error);
        // For a missing name, the answer also appends every profile, as ` Profiles: "A", "B".`
        if (error == ProfileError::kNoSuchProfile) {
            std::string names;
            for (const std::wstring& each : store.List()) {
                names += (names.empty() ? "" : ", ") + Quoted(each);
            }
            text += " Profiles: " + names + ".";
        }
        return CommandAnswer{kExitRefused, text + "\n"};
    }
    // Without a running instance, the switch only takes effect at the next start.
    if (running == Running::kNo) {
        return CommandAnswer{kExitDone, "vhidkey is not running; its next start uses profile " +
                                            Quoted(name) + ".\n"};
    }
    return CommandAnswer{kExitDone, "Switched to profile " + Quoted(name) + ".\n"};
}

}  // namespace

std::string RequestLine(const ProgramCommand& command) {
    switch (command.kind) {
        case ProgramCommand::Kind::kListProfiles:
            return std::string(kList) + "\n";
        case ProgramCommand::Kind::kSwitchProfile:
            return std::string(kProfile) + pugi::as_utf8(command.profile) + "\n";
        default:
            // Every other kind, a plain start included, is sent as "show".
            return std::string(kShow) + "\n";
    }
}

std::optional<ProgramCommand> CommandOfRequest(const std::string& line) {
    // Lines are compared whole, so the caller passes each line without its newline; "show" maps
    // back to a default kStart command.
    if (line == kShow) {
        return ProgramCommand{};
    }
    if (line == kList) {
        return ProgramCommand{ProgramCommand::Kind::kListProfiles, {}, {}};
    }
    if (line.starts_with(kProfile)) {
        // The name is the rest of the line after "profile ", blanks included, and is not checked
        // here.
        return ProgramCommand{
            ProgramCommand::Kind::kSwitchProfile, pugi::as_wide(line.substr(kProfile.size())), {}};
    }
    return std::nullopt;
}

std::string EncodeAnswer(const CommandAnswer& answer) {
    return std::to_string(answer.exitCode) + "\n" + answer.text;
}

std::optional<CommandAnswer> DecodeAnswer(const std::string& bytes) {
    const std::size_t end = bytes.find('\n');
    // One to three digits must come before the first newline: "2\ntext" gives code 2 and text
    // "text", while "\n", "-1\n", "1234\n" or bytes with no newline give nullopt.
    if (end == std::string::npos || end == 0 || end > 3 ||
        bytes.find_first_not_of("0123456789") != end) {
        return std::nullopt;
    }
    return CommandAnswer{platform::ParseSigned(std::string_view(bytes).substr(0, end)),
                         bytes.substr(end + 1)};
}

CommandAnswer CarryOut(const ProgramCommand& command, const ProfileStore& store,
                       const std::function<ProfileError(const std::wstring&)>& switchTo,
                       Running running) {
    if (command.kind == ProgramCommand::Kind::kSwitchProfile) {
        return Switch(command.profile, store, switchTo, running);
    }
    // Every kind but kSwitchProfile lists the profiles.
    return ListProfiles(store);
}
