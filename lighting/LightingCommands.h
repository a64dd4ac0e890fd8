#pragma once

#include <cstdint>
#include <optional>

#include "hid/HidDevice.h"
#include "lighting/LedEffectTable.h"
#include "lighting/LightingReports.h"
#include "lighting/MillisecondClock.h"
#include "lighting/SideLightTable.h"

// The lighting, version and reset commands of the main window, sent through its keyboard
// device from the tables. Every operation but ResendEffectLater runs on the user-interface
// thread; ResendEffectLater may run on a worker thread beside them. Send results are
// ignored on purpose: the keyboard may be absent, and nothing is retried or shown.
class LightingCommands {
public:
    // Least time between the end of one effect or side light report and the next.
    static constexpr int64_t kPacingMs = 100;

    LightingCommands(HidDevice& device, LedEffectTable& effects, SideLightTable& sideLights,
                     IMillisecondClock& clock = SteadyMillisecondClock());

    // -1 means the table's current slot; an index that resolves to no slot sends nothing.
    void SendEffectReport(int32_t index);
    void SendSideReport(int32_t index);
    // The reports those two would send now; nothing when `index` resolves to no slot.
    std::optional<lighting::Report> EffectReportFor(int32_t index) const;
    std::optional<lighting::Report> SideReportFor(int32_t index) const;
    // Waits for the rest of the pacing time, sends, and stamps the end.
    void SendPaced(const lighting::Report& report);
    // The delayed report for `index`, posted at start-up; neither paced nor stamped.
    void ResendEffectLater(int32_t index);

    // Asks the keyboard for its version; failures keep the previous value.
    void QueryFirmwareVersion();
    // The last step of the factory reset; the keyboard restarts on it.
    void SendFactoryReset();

    // lastCommandTime = now: at initialisation and whenever the keyboard is opened, so that
    // the first paced report after an open also waits for the pacing time.
    void StampLastCommandTime();
    // The keyboard is gone or could not be opened.
    void ForgetFirmwareVersion() { firmwareVersion_ = -1; }

    // Major × 256 + minor; -1 until a version has been read.
    int32_t firmwareVersion() const { return firmwareVersion_; }
    int64_t lastCommandTime() const { return lastCommandTime_; }

private:
    HidDevice& device_;
    LedEffectTable& effects_;
    SideLightTable& sideLights_;
    IMillisecondClock& clock_;
    int64_t lastCommandTime_ = 0;
    int32_t firmwareVersion_ = -1;
};
