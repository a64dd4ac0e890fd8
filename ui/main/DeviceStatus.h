#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/AppConfig.h"
#include "ui/main/MainPorts.h"
#include "ui/main/Warnings.h"

namespace kit {
class Control;
}
class LightingPanel;

// The version label's text for a known version (not -1), with "Firmware", ": " and "Early
// version" translated by `translate`: "Firmware: v1.10" for 0x10A.
using TextTranslation = std::function<std::wstring(std::wstring_view text)>;
std::wstring FirmwareVersionText(int32_t version, const TextTranslation& translate);

// The keyboard's connection as the main window keeps it: opened at start-up (or the program
// ends), reopened when the keyboard arrives, closed when it leaves (and then the program ends,
// unless a factory reset is waiting for the keyboard to come back), and the firmware version
// shown and checked on request. User-interface thread only.
class DeviceStatus {
public:
    // Device-change event codes.
    static constexpr uint32_t kDeviceArrival = 0x8000;
    static constexpr uint32_t kDeviceRemoveComplete = 0x8004;
    // Menu commands.
    static constexpr int kCommandFirmwareCheck = 1;
    static constexpr int kCommandClose = 6;

    DeviceStatus(const AppConfig& config, IKeyboardLink& keyboard, LightingPanel& panel,
                 IKeyActions& keyActions, IMainWindowShell& window, IWarnings& warnings);

    // The version label ("version", id 0x10014, class "text").
    void FindControls(const kit::Control& root);
    // Opens the configured keyboard and reads its version. False when it is missing: the
    // warning is shown (only traced when the start asked for no warning) and the window
    // destroyed, and the initialisation must stop.
    bool OpenAtStart();
    // False for the start with the desktop session, which nobody asked for at that moment.
    void WarnWhenMissingAtStart(bool warn) { warnWhenMissing_ = warn; }
    // Refreshes the version label; an unknown version (-1) leaves it alone.
    void ShowFirmwareVersion();
    // The label says that the keyboard is away while the program goes on without it.
    void ShowKeyboardAway();
    // An interface arrived or left. Arrivals always reopen the filter device, since a
    // keyboard that comes back sits under a new filter instance. Answers 0.
    int OnDeviceChange(uint32_t eventCode, const std::wstring& interfacePath);
    // A menu command: 1 checks the firmware, 6 closes the window.
    void OnCommand(int id);
    // Always answers with a message: no keyboard, the latest version, or after reading the
    // version again, no newer firmware (none is ever transferred) or the keyboard gone.
    void CheckFirmwareUpgrade();

    bool resetPending() const { return resetPending_; }
    void SetResetPending(bool pending) { resetPending_ = pending; }

private:
    void OnArrival(const std::wstring& path, bool isKeyboard);
    void OnRemoval();

    const AppConfig& config_;
    IKeyboardLink& keyboard_;
    LightingPanel& panel_;
    IKeyActions& keyActions_;
    IMainWindowShell& window_;
    IWarnings& warnings_;
    kit::Control* versionLabel_ = nullptr;
    // Set by the factory reset: the keyboard restarts, and losing it must not end the program.
    bool resetPending_ = false;
    bool warnWhenMissing_ = true;
};
