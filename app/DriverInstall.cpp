/*
 * Installs and removes the virtual HID device by running the device console tool from a
 * per-architecture driver folder. DriverInstaller receives its device, finder, runner and folder
 * as parameters. InstallDrivers first tries to open the device; if that fails it runs the removal,
 * then the install with the chosen package and hardware id, then a second open. The free functions
 * build an installer from the process's own parts on each call. RunAndWait splits the wide command
 * line into arguments and starts the tool through platform::RunAndWait.
 */
#include "app/DriverInstall.h"

#include <sys/utsname.h>

#include <pugixml.hpp>

#include <cstring>
#include <filesystem>

#include "hid/HidDiscovery.h"
#include "platform/ProgramDir.h"
#include "platform/linux/ChildProcess.h"

namespace {

constexpr const wchar_t* kTool = L"/devcon.exe";
constexpr const wchar_t* kPreferredPackage = L"/vhidflt.inf";
constexpr const wchar_t* kFallbackPackage = L"/vhidev.inf";
constexpr const wchar_t* kHardwareId = L"root\\vhidev";

// The preferred package when it is there as a file; a directory of that name does not count.
std::wstring ChoosePackage(const std::wstring& folder) {
    const std::wstring preferred = folder + kPreferredPackage;
    std::error_code error;
    // A status error, such as a missing file or no access, also chooses the fallback package.
    const auto status = std::filesystem::status(pugi::as_utf8(preferred), error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        return preferred;
    }
    return folder + kFallbackPackage;
}

}  // namespace

DriverInstaller::DriverInstaller(VHidev& device, DeviceFinder finder, ProcessRunner runner,
                                 std::wstring driverFolder)
    : device_(device),
      finder_(std::move(finder)),
      runner_(std::move(runner)),
      driverFolder_(std::move(driverFolder)) {}

bool DriverInstaller::OpenVirtualDevice() {
    // Any old handle is closed first, and on a miss the device is given nullptr rather than left
    // with the old handle.
    device_.CloseHandle();
    std::unique_ptr<platform::IHidHandle> handle;
    const bool found = finder_(handle);
    device_.SetHandle(found ? std::move(handle) : nullptr);
    return found;
}

std::wstring DriverInstaller::FolderOr(const std::wstring& folder) const {
    return folder.empty() ? driverFolder_ : folder;
}

bool DriverInstaller::InstallDrivers(const std::wstring& folder) {
    // An already open device skips the tool entirely.
    if (OpenVirtualDevice()) {
        return true;
    }
    // The removal's result is not checked; the install runs whether or not the removal started.
    RemoveVirtualDevice({});
    const std::wstring driverFolder = FolderOr(folder);
    // For example, the line becomes L" install \"<folder>/vhidflt.inf\" root\\vhidev";
    // SplitCommandLine later drops the leading blank and the quotes.
    const std::wstring commandLine =
        L" install \"" + ChoosePackage(driverFolder) + L"\" " + kHardwareId;
    if (!runner_(driverFolder + kTool, commandLine)) {
        return false;
    }
    // Success is judged by finding the device afterwards, not by anything the tool reports.
    return OpenVirtualDevice();
}

bool DriverInstaller::RemoveVirtualDevice(const std::wstring& folder) {
    return runner_(FolderOr(folder) + kTool, std::wstring(L" remove ") + kHardwareId);
}

namespace {

DriverInstaller ProcessInstaller() {
    return DriverInstaller(VHidev::Instance(), FindVirtualHidDevice, RunAndWait, DriverFolder());
}

}  // namespace

bool InstallDrivers(const std::wstring& folder) {
    return ProcessInstaller().InstallDrivers(folder);
}

bool RemoveVirtualDevice(const std::wstring& folder) {
    return ProcessInstaller().RemoveVirtualDevice(folder);
}

std::vector<std::string> SplitCommandLine(const std::wstring& commandLine) {
    std::vector<std::string> arguments;
    std::wstring current;
    bool quoted = false;
    bool inArgument = false;
    for (const wchar_t c : commandLine) {
        // A quote toggles quoting and marks an argument even when nothing follows, so "" gives one
        // empty argument, and install "a b" x gives {"install", "a b", "x"}.
        if (c == L'"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == L' ' || c == L'\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(pugi::as_utf8(current));
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.push_back(pugi::as_utf8(current));
    }
    return arguments;
}

bool RunAndWait(const std::wstring& programPath, const std::wstring& commandLine) {
    if (programPath.empty()) {
        return false;
    }
    std::vector<std::string> arguments = SplitCommandLine(commandLine);
    // The program path goes first, as the program's own argument, ahead of the split arguments.
    arguments.insert(arguments.begin(), pugi::as_utf8(programPath));
    // Only whether a value came back counts here.
    return platform::RunAndWait(arguments).has_value();
}

std::wstring DriverFolderFor(const std::wstring& programDirectory, bool system64Bit) {
    // For example, "/opt/vhidkey" with true gives "/opt/vhidkey/driver/x64".
    return programDirectory + (system64Bit ? L"/driver/x64" : L"/driver/x86");
}

bool IsSystem64Bit() {
    utsname name{};
    if (::uname(&name) != 0) {
        // Without uname, the pointer size of this build decides: 8 bytes counts as 64-bit.
        return sizeof(void*) == 8;
    }
    // x86_64, aarch64, ppc64le, s390x, riscv64, ...: every 64-bit machine name says so.
    return std::strstr(name.machine, "64") != nullptr || std::strcmp(name.machine, "s390x") == 0;
}

std::wstring DriverFolder() {
    return DriverFolderFor(platform::ProgramDirectory(), IsSystem64Bit());
}
