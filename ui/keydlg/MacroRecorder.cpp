#include "ui/keydlg/MacroRecorder.h"

#include "engine/Clock.h"
#include "keymap/KeyCodeTable.h"
#include "keymap/MacroGroup.h"
#include "keymap/MacroLibrary.h"
#include "keymap/MacroLimits.h"
#include "ui/keydlg/KeyAndDelayAdapter.h"

void MacroRecorder::Record(KeyAndDelayAdapter& steps, const MacroLibrary& library, uint32_t code,
                           bool pressed) {
    const int count = steps.GetCount();
    if (!pressed && count == 0) {
        // A key held when recording began: its release alone would be a stray step.
        return;
    }
    const auto now = static_cast<int64_t>(clock_.NowMs());
    uint32_t delay = 0;
    if (count > 0 && DelayBefore(library, now, delay)) {
        steps.GetStep(count - 1)->delay = delay;
    }
    steps.AddStep(code, std::wstring(KeyCodeTable::Find(code).name), pressed ? 1 : 0, 0);
    lastEventTime_ = now;
}

bool MacroRecorder::DelayBefore(const MacroLibrary& library, int64_t now, uint32_t& delay) const {
    switch (library.mode) {
        case 0:
            // The first event after opening has no earlier event to measure from; the step it
            // follows, recorded in an earlier session, keeps the delay it has.
            if (lastEventTime_ < 0) {
                return false;
            }
            delay = keymap::ClampDelay(now - lastEventTime_);
            return true;
        case 1:
            delay = keymap::ClampDelay(library.delay);
            return true;
        default:
            delay = 0;
            return true;
    }
}
