#pragma once

#include <cstdint>
#include <string>

#include "lighting/MillisecondClock.h"

// What the main window's panels ask of the objects that talk to hardware and of the window
// itself. The window implements them over the keyboard, the filter channel and the kit; tests
// implement them with fakes, or use the real ones against the simulator.

// The lighting reports the panel sends after every change (-1 means the table's current slot).
class ILightingReports {
public:
    virtual ~ILightingReports() = default;
    virtual void SendEffectReport(int32_t index) = 0;
    virtual void SendSideReport(int32_t index) = 0;
};

// The connection to the keyboard's control interface and its version and reset commands.
class IKeyboardLink {
public:
    virtual ~IKeyboardLink() = default;
    // The interface the configuration names; the first one listed wins.
    virtual bool OpenByConfiguration() = 0;
    virtual bool OpenByPath(const std::wstring& path) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Failures keep the previous version.
    virtual void QueryFirmwareVersion() = 0;
    // Major × 256 + minor; -1 when unknown.
    virtual int32_t FirmwareVersion() const = 0;
    virtual void ForgetFirmwareVersion() = 0;
    // Starts the pacing time of the next lighting report now.
    virtual void StampLastCommandTime() = 0;
    virtual void SendFactoryReset() = 0;
    // The reports asked for after this wait `ms` on `clock` more, after those before it.
    virtual void PauseReports(int64_t ms, IMillisecondClock& clock) = 0;
};

// The key redirection: the filter driver channel and the macro player.
class IKeyActions {
public:
    virtual ~IKeyActions() = default;
    // Opens the filter device's connection again (a new keyboard may sit under the driver).
    virtual void ReopenFilterDevice() = 0;
    // Sends the list of re-assigned keys to the filter driver.
    virtual void UpdateFilterKeys() = 0;
    // Ends a playing macro and waits for the player thread to end.
    virtual void StopPlayer() = 0;
};

// The one report sent a while after start-up, on a worker thread.
class IDelayedEffectReport {
public:
    virtual ~IDelayedEffectReport() = default;
    // Posts the delayed report for `effect` and starts the worker.
    virtual void Post(int32_t effect, uint32_t delayMs) = 0;
};

// The main window itself.
class IMainWindowShell {
public:
    virtual ~IMainWindowShell() = default;
    virtual void MarkAssignedKeys() = 0;
    // Clears the assigned mark and the label of every key and redraws the picture.
    virtual void ClearKeyMarks() = 0;
    // Ends the program.
    virtual void DestroyWindow() = 0;
    // Asks the window to close, as the tray menu's close command does.
    virtual void PostClose() = 0;
};
