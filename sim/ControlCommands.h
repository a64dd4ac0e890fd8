#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/core/FilterDriver.h"
#include "sim/KeyboardControl.h"
#include "sim/SimLog.h"

namespace sim {

// What the control socket may do to the simulated hardware.
class ISimControl {
public:
    virtual ~ISimControl() = default;
    virtual bool KeyboardPlugged() const = 0;
    virtual void InjectKey(uint32_t code, bool pressed) = 0;
    virtual bool PlugKeyboard() = 0;
    virtual void UnplugKeyboard() = 0;
    virtual KeyboardControl& keyboardControl() = 0;
    virtual const SimLog& log() const = 0;
    virtual std::vector<FilterKeyRecord> DivertedKeys() const = 0;
    // Faults to inject: the filter driver drops its clients' connections (and takes them
    // again); an unrelated HID device arrives; the virtual device stops reading for `ms`.
    virtual void DropFilterClients() = 0;
    virtual bool PlugOtherDevice() = 0;
    virtual void StallVirtualDevice(std::chrono::milliseconds ms) = 0;
};

// The control socket's commands, one per line; the answer is zero or more JSON lines and a
// last line {"ok":true} or {"ok":false,"error":"..."}:
//   press|release|tap KEY          KEY: a name ("A", "Left Ctrl") or a code (0x70004)
//   unplug | plug
//   firmware MAJOR.MINOR           the version the keyboard reports from now on
//   read keyboard|virtual|system|filter [AFTER]   records with a sequence number above AFTER
//   diverted                       the filter driver's diverted keys
//   lighting                       the last effect and side light reports the keyboard took
//   status
//   drop-filter                    ends every connection to the filter driver
//   plug-other                     an unrelated HID device arrives (again)
//   stall-virtual MS               the virtual device takes no report for MS milliseconds
std::vector<std::string> ExecuteControlCommand(ISimControl& sim, std::string_view line);

std::optional<FirmwareVersion> ParseFirmwareVersion(std::string_view text);

}  // namespace sim
