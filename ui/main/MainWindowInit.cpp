/*
 * Runs the main window's set-up through the parts it is handed, in a fixed order. When the device
 * status cannot open the keyboard, it returns before any key mark, lighting report, delayed report
 * or key event worker starts.
 */
#include "ui/main/MainWindowInit.h"

#include "ui/main/DeviceStatus.h"
#include "ui/main/LightingPanel.h"

MainWindowInit::MainWindowInit(Parts parts, const LedEffectTable& effects)
    : parts_(parts), effects_(effects) {}

int MainWindowInit::OnInitDialog(const kit::Control& root) {
    parts_.window.SetInstanceMark();
    parts_.window.RegisterDeviceNotifications();
    parts_.window.FindKeyboardPicture();
    parts_.panel.FindControls(root);
    parts_.status.FindControls(root);
    // Stamped before the keyboard is opened, so the lighting reports sent below are paced from
    // this moment.
    parts_.keyboard.StampLastCommandTime();
    if (!parts_.status.OpenAtStart()) {
        return 0;
    }
    parts_.window.MarkAssignedKeys();
    // The lists start without a selection, so both are saved and sent once here.
    parts_.panel.ShowEffect(true);
    parts_.panel.ShowSideLight(true);
    parts_.delayedReport.Post(effects_.current(), kDelayedEffectReportMs);
    parts_.keyActions.StartKeyEvents();
    parts_.keyActions.UpdateFilterKeys();
    return 0;
}
