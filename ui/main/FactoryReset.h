#pragma once

#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "lighting/LedEffectTable.h"
#include "lighting/MillisecondClock.h"
#include "lighting/SideLightTable.h"
#include "ui/main/MainPorts.h"
#include "ui/main/Warnings.h"

class DeviceStatus;
class LightingPanel;

// The program's and the keyboard's factory settings, restored after the user confirms: the
// program's tables first, then the panel and the key marks, and last the keyboard's own reset
// report, after which the keyboard restarts (leaving and coming back).
class FactoryReset {
public:
    struct Tables {
        MacroLibrary& macros;
        KeyRecordTable& records;
        LedEffectTable& effects;
        SideLightTable& sideLights;
    };

    FactoryReset(Tables tables, IKeyboardLink& keyboard, LightingPanel& panel, DeviceStatus& status,
                 IKeyActions& keyActions, IMainWindowShell& window, IWarnings& warnings,
                 IMillisecondClock& clock = SteadyMillisecondClock());

    // Does nothing unless the user answers OK.
    void RestoreFactory();

private:
    Tables tables_;
    IKeyboardLink& keyboard_;
    LightingPanel& panel_;
    DeviceStatus& status_;
    IKeyActions& keyActions_;
    IMainWindowShell& window_;
    IWarnings& warnings_;
    IMillisecondClock& clock_;
};
