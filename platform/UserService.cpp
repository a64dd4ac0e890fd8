/*
 * Tells whether the user's service manager runs and whether the service is enabled, and switches
 * the service with systemctl through the caller's runner.
 */
#include "platform/UserService.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>

#include "platform/DataFolder.h"
#include "platform/Trace.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnit = "vhidkey.service";
constexpr const char* kKeyboardWants = "/systemd/user/vhidkey-keyboard.target.wants/";

}  // namespace

bool UserManagerRunning() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // The runtime folder must be an absolute path. The error_code overload answers false for a
    // missing path instead of throwing.
    return runtime && *runtime == '/' &&
           fs::is_socket(fs::path(runtime) / "systemd" / "private", error);
}

bool UserServiceEnabled() {
    const std::wstring home = ConfigHome();
    std::error_code error;
    // Only the link in the keyboard target's wants folder counts as enabled.
    return !home.empty() && fs::is_symlink(pugi::as_utf8(home) + kKeyboardWants + kUnit, error);
}

bool SetUserService(bool enabled, const CommandRunner& run) {
    const char* verb = enabled ? "enable" : "disable";
    const int status = run({"systemctl", "--user", "--quiet", verb, kUnit});
    // Any status other than 0, including -1 for a command that did not run, is traced and answers
    // false.
    if (status != 0) {
        Trace("autostart: systemctl --user %s %s answered %d\n", verb, kUnit, status);
    }
    return status == 0;
}

}  // namespace platform
