#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/VHidev.h"
#include "platform/HidPlatform.h"

// Makes sure the virtual HID device is present and open for VHidev, re-installing the driver
// package with the device console tool "devcon.exe" when it is not.
class DriverInstaller {
public:
    using DeviceFinder = std::function<bool(std::unique_ptr<platform::IHidHandle>&)>;
    // Starts a program with a command line and waits for its end; whether it was started.
    using ProcessRunner =
        std::function<bool(const std::wstring& program, const std::wstring& commandLine)>;

    DriverInstaller(VHidev& device, DeviceFinder finder, ProcessRunner runner,
                    std::wstring driverFolder);

    // True when the device was found and opened, at once or after the installation. An empty
    // folder means the driver folder.
    bool InstallDrivers(const std::wstring& folder);
    // Runs the removal command; whether the tool was started.
    bool RemoveVirtualDevice(const std::wstring& folder);

private:
    bool OpenVirtualDevice();
    std::wstring FolderOr(const std::wstring& folder) const;

    VHidev& device_;
    DeviceFinder finder_;
    ProcessRunner runner_;
    std::wstring driverFolder_;
};

// The process's installation: VHidev::Instance(), FindVirtualHidDevice, RunAndWait and
// DriverFolder().
bool InstallDrivers(const std::wstring& folder = {});
bool RemoveVirtualDevice(const std::wstring& folder = {});

// Starts the program without a shell, its arguments split from the command line, and waits
// without limit for its end. False for an empty path or a program that cannot be started; the
// exit code is not looked at.
bool RunAndWait(const std::wstring& programPath, const std::wstring& commandLine);

// The program directory + "/driver/x64" on a 64-bit operating system, else "/driver/x86".
std::wstring DriverFolder();
std::wstring DriverFolderFor(const std::wstring& programDirectory, bool system64Bit);
bool IsSystem64Bit();

// Arguments of a command line: blanks separate them, double quotes group blanks into one and
// are dropped; backslashes are ordinary characters ("root\vhidev" stays as it is).
std::vector<std::string> SplitCommandLine(const std::wstring& commandLine);
