#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "profiles/ProfileError.h"
#include "profiles/ProfileStore.h"

// The command lines that a later start hands the running instance over the single-instance
// socket, and the answers it sends back. A request is one line: "show", "list-profiles" or
// "profile <name>"; an answer is the exit code on its first line, then the text for the user.

// The request line (with its line end) for a command other than a start.
std::string RequestLine(const ProgramCommand& command);
// The command of a request line; std::nullopt for anything else. "show" is a start.
std::optional<ProgramCommand> CommandOfRequest(const std::string& line);

struct CommandAnswer {
    int exitCode = kExitDone;
    std::string text;  // to standard output when done, to standard error when refused

    bool operator==(const CommandAnswer&) const = default;
};

std::string EncodeAnswer(const CommandAnswer& answer);
std::optional<CommandAnswer> DecodeAnswer(const std::string& bytes);

// Whether a program runs whose profile changes at once, or the change waits for the next start.
enum class Running { kYes, kNo };

// Carries out --list-profiles or --profile on `store`; `switchTo` does the switch (in a running
// program it also reloads the tables and sends the new lists).
CommandAnswer CarryOut(const ProgramCommand& command, const ProfileStore& store,
                       const std::function<ProfileError(const std::wstring&)>& switchTo,
                       Running running);
