// The key function dialog's side of the filter channel: the observer that hands key events to
// the dialog, the capture of a single key, macro recording and when monitoring runs.
#include "engine/FilterChannel.h"
#include "keymap/KeyCodeTable.h"
#include "keymap/MacroLibrary.h"
#include "ui/controls/SCheckBoxEx.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/keydlg/MacroRecordDlg.h"
#include "ui/kit/SListView.h"
#include "ui/kit/SMCListView.h"
#include "ui/kit/SWindow.h"

MacroRecordDlg::~MacroRecordDlg() {
    accepting_ = false;
    filterChannel_.RemoveObserver(this, &MacroRecordDlg::OnFilterKey);
    filterChannel_.StartMonitor();
}

int32_t MacroRecordDlg::OnFilterKey(uint16_t usagePage, uint16_t usage, bool pressed) {
    if (accepting_) {
        const uint32_t code = MakeKeyCode(usagePage, usage);
        Poster().Post([this, code, pressed] {
            // Events that were on their way when the run ended are dropped like those after it.
            if (!IsEnded()) {
                OnKeyEvent(code, pressed);
            }
        });
    }
    return 1;
}

void MacroRecordDlg::OnKeyEvent(uint32_t code, bool pressed) {
    const int page = modeTabs_ ? modeTabs_->GetCurSel() : -1;
    if (page == 1) {
        if (pressed) {
            library_.skcode = static_cast<int32_t>(code);
            if (singleKeyText_) {
                singleKeyText_->SetWindowText(std::wstring(KeyCodeTable::Find(code).name));
            }
        }
    } else if (page == 0 && recordCheck_ && recordCheck_->isChecked()) {
        try {
            recorder_.Record(*stepAdapter_, library_, code, pressed);
            if (stepList_ && stepAdapter_->GetCount() > 0) {
                stepList_->EnsureVisible(stepAdapter_->GetCount() - 1);
            }
        } catch (const std::bad_alloc&) {
            // The event is lost; the dialog goes on.
        }
    }
}

bool MacroRecordDlg::OnPageChanged(kit::Event& event) {
    AdjustMonitoring(event.newIndex);
    library_.type = event.newIndex;
    library_.Save();
    return true;
}

void MacroRecordDlg::AdjustMonitoring(int page) {
    if (page == 1) {
        StartMonitoring(true);
        return;
    }
    filterChannel_.StopMonitor();
    if (page == 0 && recordingArmed_) {
        recordingArmed_ = StartMonitoring(false);
    }
}

bool MacroRecordDlg::OnRecordSwitch(kit::Event& /*event*/) {
    if (!recordCheck_) {
        return true;
    }
    if (!groupList_ || groupList_->GetSel() < 0) {
        const bool refused = recordCheck_->isChecked();
        recordCheck_->SetCheck(false);
        // A switch that springs back with no word looks broken.
        if (refused) {
            ShowNotice(
                L"No macro group is selected, so nothing can be recorded. Select or add "
                L"a group first.");
        }
    } else {
        recordCheck_->SetWindowText(recordCheck_->isChecked() ? L"Stop record" : L"Start record");
    }
    const bool on = recordCheck_->isChecked();
    library_.recording = on ? 1 : 0;
    if (on) {
        recordingArmed_ = StartMonitoring(false);
    } else {
        filterChannel_.StopMonitor();
        recordingArmed_ = false;
    }
    return true;
}

bool MacroRecordDlg::StartMonitoring(bool resumeAlways) {
    const bool running = filterChannel_.StartMonitor();
    if (running || resumeAlways) {
        SendResume();
    }
    return running;
}

void MacroRecordDlg::SendResume() {
    const uint32_t zero = 0;
    filterChannel_.Device().Request(kResumeRequest, &zero, sizeof zero, nullptr, 0);
}
