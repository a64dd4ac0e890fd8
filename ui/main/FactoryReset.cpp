#include "ui/main/FactoryReset.h"

#include "ui/main/DeviceStatus.h"
#include "ui/main/LightingPanel.h"

namespace {
// The pause between the emptied key list and the lighting reports that follow.
constexpr int64_t kSettleMs = 100;
}  // namespace

FactoryReset::FactoryReset(Tables tables, IKeyboardLink& keyboard, LightingPanel& panel,
                           DeviceStatus& status, IKeyActions& keyActions, IMainWindowShell& window,
                           IWarnings& warnings, IMillisecondClock& clock)
    : tables_(tables),
      keyboard_(keyboard),
      panel_(panel),
      status_(status),
      keyActions_(keyActions),
      window_(window),
      warnings_(warnings),
      clock_(clock) {}

void FactoryReset::RestoreFactory() {
    if (warnings_.Show(warnings::kRestoreQuestion) != kit::kIdOk) {
        return;
    }
    // The keyboard restarts on the reset report; its removal must not end the program.
    status_.SetResetPending(true);
    // "macro.xml" keeps its content until the next change saves the library.
    tables_.macros.Reset();
    tables_.records.ClearAll();
    tables_.effects.resetDefaults();
    tables_.sideLights.resetDefaults();
    // The player reads the record table; it must be idle before the filter list changes.
    keyActions_.StopPlayer();
    keyActions_.UpdateFilterKeys();
    // On the keyboard's writer, ahead of the lighting below: this thread does not wait.
    keyboard_.PauseReports(kSettleMs, clock_);
    panel_.ShowSideLight(true);
    panel_.ShowEffect(true);
    window_.ClearKeyMarks();
    tables_.records.ClearAll();
    keyboard_.SendFactoryReset();
}
