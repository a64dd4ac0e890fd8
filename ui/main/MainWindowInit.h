#pragma once

#include "lighting/LedEffectTable.h"
#include "ui/main/MainPorts.h"

namespace kit {
class Control;
}
class DeviceStatus;
class LightingPanel;

// The main window's set-up, in its fixed order: the instance mark and the device
// notifications, the controls, the keyboard (without which the program ends), the key marks,
// the lighting sent to the keyboard, the delayed effect report and the key redirection.
class MainWindowInit {
public:
    static constexpr uint32_t kDelayedEffectReportMs = 2000;

    struct Parts {
        IMainWindowShell& window;
        LightingPanel& panel;
        DeviceStatus& status;
        IDelayedEffectReport& delayedReport;
        IKeyActions& keyActions;
        IKeyboardLink& keyboard;
    };

    MainWindowInit(Parts parts, const LedEffectTable& effects);

    // Answers 0, also when it stopped because the keyboard is missing (the window is then
    // destroyed and no worker has started).
    int OnInitDialog(const kit::Control& root);

private:
    Parts parts_;
    const LedEffectTable& effects_;
};
