/*
 * Spawns `argv` with posix_spawnp under the current environment and blocks until the child ends,
 * mapping each outcome to the optional answer.
 */
#include "platform/linux/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/Trace.h"

extern char** environ;

namespace platform {

std::optional<int> RunAndWait(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return std::nullopt;
    }
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        // posix_spawnp takes non-const pointers. The strings stay alive in `argv` for the whole
        // call.
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    if (const int error =
            ::posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ)) {
        Trace("process: %s not started: %s\n", argv[0].c_str(), std::strerror(error));
        return std::nullopt;
    }
    int status = 0;
    // Waiting is retried when a signal interrupts it. Any other failure answers -1, since the
    // child did start.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            Trace("process: %s not waited for: %s\n", argv[0].c_str(), std::strerror(errno));
            return -1;
        }
    }
    // WEXITSTATUS is 0 to 255, so -1 for a signal cannot be mistaken for an exit status.
    if (!WIFEXITED(status)) {
        Trace("process: %s ended by signal %d\n", argv[0].c_str(), WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace platform
