#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Runs `argv` (argv[0] looked up in $PATH unless it holds a "/") as a child process, with no
// shell between, and waits for it. Answers its exit status, -1 when it did not end by itself;
// nothing when it could not be started. Both traced.
std::optional<int> RunAndWait(const std::vector<std::string>& argv);

}  // namespace platform
