#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "keymap/KeyRecord.h"
#include "ui/keydlg/IOnMacroGroupClickedListener.h"
#include "ui/keydlg/KeyAndDelayAdapter.h"
#include "ui/keydlg/MacroGroupAdapter.h"
#include "ui/keydlg/MacroGroupFiles.h"
#include "ui/keydlg/MacroRecorder.h"
#include "ui/kit/SHostDialog.h"

class AppConfig;
class CoordButtonImage;
class FilterChannel;
class IClock;
class MacroLibrary;
class SCheckBoxEx;
class STabCtrl2;

namespace kit {
class SComboBox;
class SEdit;
class SListView;
class SMCListView;
class SStatic;
class SToggleButton;
}  // namespace kit

// The key function dialog: chooses what the keys being assigned do (a macro, a single key, a
// media key or a key combination) and edits the macro library, recording macros from the
// keyboard. Every choice lives in the library, which is saved at each change of a setting; the
// caller builds the key's record from it after the run. While the dialog exists it takes every
// key event of the filter channel, so assigned keys do nothing meanwhile.
class MacroRecordDlg : public kit::SHostDialog, public IOnMacroGroupClickedListener {
public:
    static constexpr const wchar_t* kTag = L"macro::Grouplg";
    static constexpr const wchar_t* kLayout = L"LAYOUT:macro";
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;
    static constexpr int kResultDelete = 65596;
    // Restarts the driver's key reporting after monitoring (re)started.
    static constexpr uint32_t kResumeRequest = 0x226010;

    using KeyNames = std::map<int, std::wstring>;

    // Registers the dialog as the first observer of the channel's key events. The picture is
    // kept for the caller's sake only; the key names, library and channel must outlive the
    // dialog.
    MacroRecordDlg(CoordButtonImage* keyboardPicture, const KeyNames* keysBeingAssigned,
                   MacroLibrary& library, FilterChannel& filterChannel, const AppConfig& config,
                   IClock& clock);
    // Removes the observer and starts monitoring again for the main window.
    ~MacroRecordDlg() override;

    // The function the key has now: the dialog opens on it instead of the library's last
    // choice, so that OK keeps it. Call before the run.
    void ShowAssignedFunction(const KeyRecord& record) { assigned_ = record; }
    // The key has no function: the dialog opens with nothing chosen and says so, so that OK
    // does not give the key what was chosen for another one. Call before the run.
    void ShowNoFunction() { noFunction_ = true; }

    void OnMacroGroupClicked(int32_t index, const std::wstring& name) override;
    // The observer, on the monitor thread: posts the event to the dialog and consumes it.
    int32_t OnFilterKey(uint16_t usagePage, uint16_t usage, bool pressed);

    int64_t LastEventTime() const { return recorder_.LastEventTime(); }
    bool RecordingArmed() const { return recordingArmed_; }
    // An imported file is being read; its groups come with a later turn of the event loop.
    bool Importing() const;
    CoordButtonImage* KeyboardPicture() const { return keyboardPicture_; }

protected:
    void OnInitDialog() override;
    bool OnEvent(kit::Event& event) override;

private:
    // Initialisation, in its order.
    void BindLists();
    void ShowKeysBeingAssigned();
    void InitDelayMode();
    bool FindControls();
    void FillConfigurationCombos();
    void Subscribe();
    void ShowSettings();
    void SelectStoredItems();
    void SelectAssignedPlayMode();
    void ShowFunctionNotice();

    // The event map's actions.
    bool OnCommand(const kit::Event& event);
    void OnOk();
    // Tells the user why OK assigns nothing; the dialog stays open.
    void ShowNotice(const wchar_t* text);
    void OnGroupAdd();
    void OnGroupDel();
    void OnGroupImport();
    void OnStepCommand(const std::wstring& name);
    void OnDelayMode(int id);
    void BindStepsToGroup(int32_t index);

    // Subscribed handlers.
    bool OnComboChanged(kit::Event& event);
    bool OnEditChanged(kit::Event& event);
    bool OnPageChanged(kit::Event& event);
    bool OnRecordSwitch(kit::Event& event);

    // Key events and monitoring.
    void OnKeyEvent(uint32_t code, bool pressed);
    void AdjustMonitoring(int page);
    // StartMonitor, then the resume request when a thread runs; answers whether one runs.
    bool StartMonitoring(bool resumeAlways);
    void SendResume();

    kit::SListView* groupList_ = nullptr;
    kit::SMCListView* stepList_ = nullptr;
    std::array<kit::SToggleButton*, 3> delayModeButtons_{};
    kit::SEdit* repeatEdit_ = nullptr;
    kit::SEdit* delayEdit_ = nullptr;
    SCheckBoxEx* recordCheck_ = nullptr;
    SCheckBoxEx* singleRecordCheck_ = nullptr;
    kit::SStatic* singleKeyText_ = nullptr;
    STabCtrl2* modeTabs_ = nullptr;
    kit::SComboBox* functionKeyCombo_ = nullptr;
    kit::SComboBox* combinationCombo_ = nullptr;
    kit::SComboBox* playModeCombo_ = nullptr;
    MacroRecorder recorder_;
    std::shared_ptr<MacroGroupAdapter> groupAdapter_;
    std::shared_ptr<KeyAndDelayAdapter> stepAdapter_;
    MacroLibrary& library_;
    const KeyNames* keysBeingAssigned_;
    CoordButtonImage* keyboardPicture_;
    FilterChannel& filterChannel_;
    const AppConfig& config_;
    std::optional<KeyRecord> assigned_;
    bool noFunction_ = false;
    std::unique_ptr<MacroGroupFiles> groupFiles_;
    bool recordingArmed_ = false;
    // Key events are posted only while the window is up.
    std::atomic<bool> accepting_{false};
};
