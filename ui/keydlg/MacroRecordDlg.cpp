/*
 * Runs the key function dialog: on opening it loads the library's stored choices into the tabs,
 * lists, combos and edits, then keeps the library in step with every change the user makes. The
 * group list and the step list share the library's groups through two adapters; the step list is
 * bound to one group at a time and is bound again after any change to the set of groups. Settings
 * handlers save the library right away, while OK only checks the choice and ends the run.
 * OnInitDialog's order matters, because later steps read the library values and control pointers
 * that earlier steps set.
 */
#include "ui/keydlg/MacroRecordDlg.h"

#include "config/AppConfig.h"
#include "engine/FilterChannel.h"
#include "keymap/KeyCodeTable.h"
#include "keymap/MacroLibrary.h"
#include "keymap/MacroLimits.h"
#include "platform/NumberText.h"
#include "ui/controls/SCheckBoxEx.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/keydlg/FunctionChoice.h"
#include "ui/keydlg/MacroDialogIds.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SEdit.h"
#include "ui/kit/SMCListView.h"
#include "ui/kit/SMessageBox.h"
#include "ui/kit/SWindow.h"

namespace {

// A whole text as a signed decimal number: leading blanks and a sign allowed, reading stops at
// the first other character, no digits give 0.
int32_t ToInt32(const std::wstring& text) {
    return platform::SignedValue(platform::ReadNumber(text, 10));
}

// Without a current application the text is returned untranslated.
std::wstring TranslateWithoutContext(const std::wstring& text) {
    kit::SApplication* app = kit::SApplication::Current();
    return app ? app->Translators().Translate(L"", text) : text;
}

}  // namespace

MacroRecordDlg::MacroRecordDlg(CoordButtonImage* keyboardPicture, const KeyNames* keysBeingAssigned,
                               MacroLibrary& library, FilterChannel& filterChannel,
                               const AppConfig& config, IClock& clock)
    : kit::SHostDialog(kLayout),
      recorder_(clock),
      groupAdapter_(std::make_shared<MacroGroupAdapter>(library)),
      stepAdapter_(std::make_shared<KeyAndDelayAdapter>()),
      library_(library),
      keysBeingAssigned_(keysBeingAssigned),
      keyboardPicture_(keyboardPicture),
      filterChannel_(filterChannel),
      config_(config),
      groupFiles_(std::make_unique<MacroGroupFiles>(*this, library)) {
    AddClassTag(kTag);
    // The observer is live from construction, but accepting_ stays false until OnInitDialog, so
    // key events that arrive earlier are consumed without being posted.
    filterChannel_.AddObserver(this, &MacroRecordDlg::OnFilterKey);
}

void MacroRecordDlg::OnInitDialog() {
    // Key events are posted from here on.
    accepting_ = true;
    if (assigned_) {
        // The assigned record overrides the library's choices before BindLists and the later steps
        // read them.
        ChooseRecordFunction(library_, config_, *assigned_);
    } else if (noFunction_) {
        ClearChoices(library_);
    }
    BindLists();
    // The first event recorded in this run measures no interval from an earlier session.
    recorder_.Reset();
    ShowKeysBeingAssigned();
    ShowFunctionNotice();
    // Only three delay modes have buttons, so a stored mode of 3 or more falls back to mode 0 and
    // is saved.
    if (library_.mode >= 3) {
        library_.mode = 0;
        library_.Save();
    }
    InitDelayMode();
    FindControls();
    FillConfigurationCombos();
    Subscribe();
    ShowSettings();
    SelectStoredItems();
    // When the single-key page was stored as the open tab, monitoring starts at once; the resume
    // request is sent only if a monitor thread runs.
    if (library_.type == 1 && filterChannel_.StartMonitor()) {
        SendResume();
    }
    // The keyboard starts on the choice of the kind of function.
    if (modeTabs_) {
        modeTabs_->setFocus();
    }
}

void MacroRecordDlg::BindLists() {
    stepList_ = FindChildByName2<kit::SMCListView>(L"key_info");
    groupList_ = FindChildByName2<kit::SListView>(L"macro_group");
    if (stepList_) {
        stepList_->SetAdapter(stepAdapter_);
    }
    groupAdapter_->SetListener(this);
    if (groupList_) {
        groupList_->SetAdapter(groupAdapter_);
    }
    // A key's macro whose group is gone, and a key without a function, show no group rather
    // than another one.
    const bool noGroupChosen =
        library_.group < 0 && (noFunction_ || (assigned_ && library_.type == 0));
    // For example, with 3 groups a stored group of 5 becomes 0; a negative group stays negative
    // only in the no-group case above.
    if (!noGroupChosen && (library_.group < 0 || library_.group >= library_.GroupCount())) {
        library_.group = 0;
    }
    if (groupList_) {
        groupList_->SetSel(library_.group, false);
    }
    stepAdapter_->SetGroup(library_.GetGroup(library_.group));
}

void MacroRecordDlg::ShowKeysBeingAssigned() {
    std::wstring names;
    if (keysBeingAssigned_) {
        for (const auto& [id, name] : *keysBeingAssigned_) {
            // Names are joined by commas in ascending key id, e.g. {3:"A", 7:"B"} gives "A,B".
            names += (names.empty() ? L"" : L",") + name;
        }
    }
    if (auto* text = FindChildByName2<kit::SStatic>(L"text_recording_keys")) {
        text->SetWindowText(names);
    }
}

void MacroRecordDlg::ShowFunctionNotice() {
    if (auto* notice = FindChildByName2<kit::SStatic>(L"text_no_function")) {
        notice->setVisible(noFunction_);
    }
}

void MacroRecordDlg::InitDelayMode() {
    const int ids[] = {macro_ids::kChkRecordedDelay, macro_ids::kChkFixedDelay,
                       macro_ids::kChkNoDelay};
    // Buttons are looked up in mode order (recorded, fixed, none), so index i is delay mode i and
    // matches OnDelayMode's id offset.
    for (std::size_t i = 0; i < delayModeButtons_.size(); ++i) {
        delayModeButtons_[i] = dynamic_cast<kit::SToggleButton*>(FindChildByID(ids[i]));
        if (delayModeButtons_[i]) {
            delayModeButtons_[i]->SetCheck(false);
        }
    }
    const auto mode = static_cast<std::size_t>(library_.mode);
    // A mode outside 0..2 (a negative one becomes a huge size_t here) leaves every button
    // unchecked.
    if (mode < delayModeButtons_.size() && delayModeButtons_[mode]) {
        delayModeButtons_[mode]->SetCheck(true);
    }
}

bool MacroRecordDlg::FindControls() {
    modeTabs_ = FindChildByID2<STabCtrl2>(macro_ids::kTabModeSelection);
    repeatEdit_ = FindChildByID2<kit::SEdit>(macro_ids::kEditRepeatTimes);
    delayEdit_ = FindChildByID2<kit::SEdit>(macro_ids::kEditDelayTime);
    recordCheck_ = FindChildByID2<SCheckBoxEx>(macro_ids::kChkRecord);
    playModeCombo_ = FindChildByID2<kit::SComboBox>(macro_ids::kPlayMode);
    singleRecordCheck_ = FindChildByID2<SCheckBoxEx>(macro_ids::kChkSingleRecord);
    singleKeyText_ = FindChildByID2<kit::SStatic>(macro_ids::kEditSingleKey);
    functionKeyCombo_ = FindChildByID2<kit::SComboBox>(macro_ids::kCmbMediaKeys);
    combinationCombo_ = FindChildByID2<kit::SComboBox>(macro_ids::kCmbFunctionKeys);
    if (singleKeyText_) {
        // Shows the name of the single key stored in the library.
        singleKeyText_->SetWindowText(
            std::wstring(KeyCodeTable::Find(static_cast<uint32_t>(library_.skcode)).name));
    }
    return modeTabs_ && repeatEdit_ && delayEdit_ && recordCheck_ && playModeCombo_ &&
           singleRecordCheck_ && singleKeyText_ && functionKeyCombo_ && combinationCombo_;
}

void MacroRecordDlg::FillConfigurationCombos() {
    if (functionKeyCombo_) {
        // Items are added in configuration order, so a combo index is the index that
        // library_.media and library_.function store.
        for (const auto& entry : config_.functionKeys) {
            functionKeyCombo_->AddItem(TranslateWithoutContext(entry.name));
        }
    }
    if (combinationCombo_) {
        for (const auto& entry : config_.combinationKeys) {
            combinationCombo_->AddItem(TranslateWithoutContext(entry.name));
        }
    }
}

void MacroRecordDlg::Subscribe() {
    for (kit::SComboBox* combo : {playModeCombo_, functionKeyCombo_, combinationCombo_}) {
        if (combo) {
            combo->Subscribe(kit::EventKind::SelectionChange, this,
                             &MacroRecordDlg::OnComboChanged);
        }
    }
    if (recordCheck_) {
        recordCheck_->Subscribe(kit::EventKind::Command, this, &MacroRecordDlg::OnRecordSwitch);
    }
    for (kit::SEdit* edit : {delayEdit_, repeatEdit_}) {
        if (edit) {
            edit->Subscribe(kit::EventKind::TextChange, this, &MacroRecordDlg::OnEditChanged);
        }
    }
    if (modeTabs_) {
        modeTabs_->Subscribe(kit::EventKind::TabPageChange, this, &MacroRecordDlg::OnPageChanged);
    }
}

void MacroRecordDlg::ShowSettings() {
    if (modeTabs_) {
        modeTabs_->SetCurSel(library_.type);
    }
    if (!delayEdit_ || !repeatEdit_) {
        return;
    }
    delayEdit_->SetWindowText(std::to_wstring(library_.delay));
    repeatEdit_->SetWindowText(std::to_wstring(library_.repeat));
    // With no delay (mode 2) the edit shows 0 but library_.delay keeps its value for a later
    // switch to fixed delay.
    if (library_.mode == 2) {
        delayEdit_->SetWindowText(L"0");
    }
    // Only fixed delay (mode 1) leaves the delay edit usable, matching OnEditChanged, which stores
    // a delay only in mode 1.
    if (library_.mode == 0 || library_.mode == 2) {
        delayEdit_->setEnabled(false);
    }
}

void MacroRecordDlg::SelectStoredItems() {
    if (recordCheck_) {
        recordCheck_->SetCheck(false);
    }
    if (playModeCombo_) {
        // This may first replace library_.play with the assigned record's index, so the combo
        // opens on the key's current play mode.
        SelectAssignedPlayMode();
        playModeCombo_->SetCurSel(library_.play);
        const int selected = playModeCombo_->GetCurSel();
        // playValue is the item data of the selection, e.g. item 2 holding 5 gives 5; with no
        // selection it is 0.
        library_.playValue =
            selected < 0 ? 0 : static_cast<int32_t>(playModeCombo_->GetItemData(selected));
    }
    if (combinationCombo_) {
        combinationCombo_->SetCurSel(library_.function);
    }
    if (functionKeyCombo_) {
        functionKeyCombo_->SetCurSel(library_.media);
    }
    if (singleRecordCheck_) {
        singleRecordCheck_->SetCheck(false);
    }
}

void MacroRecordDlg::SelectAssignedPlayMode() {
    if (!assigned_ || assigned_->type != 0) {
        return;
    }
    // Matched by item data rather than by index; if no item matches, the library's stored play
    // index stays.
    for (int i = 0; i < playModeCombo_->GetCount(); ++i) {
        if (playModeCombo_->GetItemData(i) == assigned_->play) {
            library_.play = i;
            return;
        }
    }
}

bool MacroRecordDlg::OnEvent(kit::Event& event) {
    // Commands go to the dialog's own map first; anything it does not handle goes on to the base
    // dialog.
    if (event.kind == kit::EventKind::Command && OnCommand(event)) {
        return true;
    }
    return kit::SHostDialog::OnEvent(event);
}

bool MacroRecordDlg::OnCommand(const kit::Event& event) {
    const std::wstring& name = event.name;
    if (name == L"btnRestore") {
        showNormal();
    } else if (name == L"btnMin") {
        showMinimized();
    } else if (name == L"btnOK") {
        OnOk();
    } else if (name == L"btnDelete") {
        // The caller tells a delete apart from OK and cancel by this result code.
        EndDialog(kResultDelete);
    } else if (name == L"btnCancel") {
        EndDialog(kResultCancel);
    } else if (name == L"groupAdd") {
        OnGroupAdd();
    } else if (name == L"groupDel") {
        OnGroupDel();
    } else if (name == L"groupImport") {
        OnGroupImport();
    } else if (name == L"groupExport") {
        groupFiles_->Export(groupList_ ? groupList_->GetSel() : -1);
    } else if (name == L"item_up" || name == L"item_down" || name == L"item_delete" ||
               name == L"item_clear") {
        OnStepCommand(name);
    } else if (event.id >= macro_ids::kChkRecordedDelay && event.id <= macro_ids::kChkNoDelay) {
        OnDelayMode(event.id);
    } else {
        return false;
    }
    return true;
}

void MacroRecordDlg::OnOk() {
    // The group from the list is kept only while keys are being assigned and the tab is below 3.
    if (keysBeingAssigned_ && !keysBeingAssigned_->empty() && modeTabs_ &&
        modeTabs_->GetCurSel() < 3 && groupList_) {
        library_.group = groupList_->GetSel();
    }
    if (keysBeingAssigned_ && !keysBeingAssigned_->empty()) {
        const ChoiceProblem problem = FindChoiceProblem(library_, config_);
        // On a problem the dialog stays open so the user can correct the choice; with no keys to
        // assign OK ends the run without checks.
        if (problem != ChoiceProblem::None) {
            ShowNotice(ChoiceProblemText(problem));
            return;
        }
    }
    EndDialog(kResultOk);
}

void MacroRecordDlg::ShowNotice(const wchar_t* text) {
    kit::SMessageBox(this, text, L"Warning", kit::MessageButtons::Ok);
}

void MacroRecordDlg::OnGroupAdd() {
    groupAdapter_->AddGroup();
    if (!groupList_) {
        return;
    }
    // In a library without a selected group (an empty one) the new group becomes the selection.
    if (groupList_->GetSel() < 0 && library_.GroupCount() > 0) {
        library_.group = library_.GroupCount() - 1;
        groupList_->SetSel(library_.group, false);
        library_.Save();
    }
    // Adding may have moved the groups in memory: bind the steps to the selected group anew.
    BindStepsToGroup(groupList_->GetSel());
}

void MacroRecordDlg::OnGroupDel() {
    if (!groupList_) {
        return;
    }
    groupAdapter_->RemoveGroup(groupList_->GetSel());
    // The list's selection after removal decides the group; if it is negative the steps are bound
    // to no group.
    library_.group = groupList_->GetSel();
    BindStepsToGroup(library_.group);
}

void MacroRecordDlg::OnGroupImport() {
    // The callback runs later, once the file has been read, so groupList_ is checked when it runs,
    // not now.
    groupFiles_->Import([this](std::vector<MacroGroup> groups) {
        groupAdapter_->AppendGroups(std::move(groups));
        // Appending may have moved the groups in memory: bind the steps to the selected group
        // anew.
        BindStepsToGroup(groupList_ ? groupList_->GetSel() : -1);
    });
}

bool MacroRecordDlg::Importing() const {
    return groupFiles_->Importing();
}

void MacroRecordDlg::BindStepsToGroup(int32_t index) {
    // A negative index binds no group, so the step commands then have no steps to act on.
    stepAdapter_->SetGroup(index >= 0 ? library_.GetGroup(index) : nullptr);
}

void MacroRecordDlg::OnStepCommand(const std::wstring& name) {
    const int row = stepList_ ? stepList_->GetSel() : -1;
    if (name == L"item_up") {
        // The selection follows the step only if the adapter reports that it moved; row 0 cannot
        // move up.
        if (row > 0 && stepAdapter_->MoveUp(row)) {
            stepList_->SetSel(row - 1);
        }
    } else if (name == L"item_down") {
        // The last row cannot move down: row + 1 must still be a row.
        if (row >= 0 && row + 1 < stepAdapter_->GetCount() && stepAdapter_->MoveDown(row)) {
            stepList_->SetSel(row + 1);
        }
    } else if (name == L"item_delete") {
        if (row >= 0) {
            stepAdapter_->RemoveStep(row);
        }
    } else {
        // Only item_clear reaches here, since OnCommand passes just these four names.
        stepAdapter_->Clear();
    }
    if (groupList_) {
        // The library keeps the list's current group after any step command.
        library_.group = groupList_->GetSel();
    }
}

void MacroRecordDlg::OnDelayMode(int id) {
    // The id's offset from the first delay button is the mode, e.g. kChkFixedDelay gives 1.
    library_.mode = id - macro_ids::kChkRecordedDelay;
    for (std::size_t i = 0; i < delayModeButtons_.size(); ++i) {
        if (delayModeButtons_[i]) {
            // Exactly the button of the new mode ends up checked.
            delayModeButtons_[i]->SetCheck(static_cast<int>(i) == library_.mode);
        }
    }
    if (delayEdit_) {
        if (library_.mode == 1) {
            delayEdit_->setEnabled(true);
            delayEdit_->SetWindowText(std::to_wstring(library_.delay));
        } else {
            if (library_.mode == 2) {
                // The edit shows 0 while library_.delay stays, as in ShowSettings.
                delayEdit_->SetWindowText(L"0");
            }
            delayEdit_->setEnabled(false);
        }
    }
    library_.Save();
}

bool MacroRecordDlg::OnComboChanged(kit::Event& event) {
    auto* combo = dynamic_cast<kit::SComboBox*>(event.sender);
    if (!combo || !combo->IsClass(kit::SComboBox::kTag)) {
        return false;
    }
    const int selected = combo->GetCurSel();
    if (combo == playModeCombo_) {
        library_.play = selected;
        // A lost selection stores -1 as the play index and 0 as its value.
        library_.playValue = selected < 0 ? 0 : static_cast<int32_t>(combo->GetItemData(selected));
    } else if (combo == functionKeyCombo_) {
        library_.media = selected;
    } else if (combo == combinationCombo_) {
        library_.function = selected;
    } else {
        return false;
    }
    library_.Save();
    return true;
}

bool MacroRecordDlg::OnEditChanged(kit::Event& event) {
    if (event.code != kit::kTextChangedCode || !event.sender ||
        !event.sender->IsClass(kit::SEdit::kTag)) {
        return false;
    }
    const int32_t value = ToInt32(event.sender->GetWindowText());
    int32_t stored = value;
    if (event.sender == repeatEdit_) {
        stored = library_.repeat = keymap::ClampRepeat(value);
    } else if (event.sender == delayEdit_ && library_.mode == 1) {
        stored = library_.delay = static_cast<int32_t>(keymap::ClampDelay(value));
    } else {
        return true;
    }
    library_.Save();
    // The edit shows what is kept: a number out of range is replaced by the nearest limit (an
    // empty text stays empty while the user types).
    if (stored != value) {
        // Writing the kept value back fires another change whose value already equals the stored
        // one, so it ends there.
        event.sender->SetWindowText(std::to_wstring(stored));
    }
    return true;
}

void MacroRecordDlg::OnMacroGroupClicked(int32_t index, const std::wstring& /*name*/) {
    // Steps follow the clicked row at once, while the library's group is taken from the list's
    // selection.
    stepAdapter_->SetGroup(library_.GetGroup(index));
    if (groupList_) {
        library_.group = groupList_->GetSel();
    }
}
