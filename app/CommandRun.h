#pragma once

#include <string>

#include "app/CommandLine.h"

// Carries out a command line other than a start (--help, --version, --list-profiles,
// --profile, or one that is refused) without devices, drivers or windows: a running instance
// is asked over the single-instance socket, else the user's data folder is used. Answers the
// exit code.
int RunCommand(const ProgramCommand& command, const std::wstring& programDirectory);
