/*
 * Ties the main window's effect and side-light controls to the LED effect and side light tables.
 * Selecting in a list makes that entry current, shows its stored values and sends a report. Moving
 * a slider or clicking a radio reads the shown page back into the slot, saves the table and sends.
 * The Show methods copy in the other direction, from the tables to the controls. EffectPage maps
 * an effect to the tab page that holds its controls, and both directions use that page to index
 * the per-page slider arrays.
 */
#include "ui/main/LightingPanel.h"

#include <string_view>

#include "ui/kit/Control.h"
#include "ui/kit/SCheckBox.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SSliderBar.h"
#include "ui/kit/STabCtrl.h"

namespace {

// OnListSelectionChanged compares these ids with the event's id to tell the effect list from the
// side mode list.
constexpr int kEffectListId = 0x10004;
constexpr int kSideModeListId = 0x10015;
// The direction group is built from left then right, so its index stores left as 0 and right as 1.
constexpr int kDirectionLeftId = 0x10008;
constexpr int kDirectionRightId = 0x10009;
// The origin group is built from left then centre; ReadEffectControls stores their indexes 0 and 1
// as selections 1 and 2.
constexpr int kOriginLeftId = 0x1000F;
constexpr int kOriginCentreId = 0x10010;
// Not in the origin group: checking it leaves the group without a checked member.
constexpr int kOriginRightId = 0x10011;

// Page 2 has no speed slider; page 3's speed slider feeds no effect but still re-sends.
constexpr std::array<int, LightingPanel::kPageCount> kSpeedBarIds{0x10006, 0x1000A, 0, 0x1000D};
// Every page has a brightness slider, so each entry here is searched for.
constexpr std::array<int, LightingPanel::kPageCount> kBrightnessBarIds{0x10007, 0x1000B, 0x1000C,
                                                                       0x1000E};

// Slider names that HandleEvent treats as effect changes; the side slider is matched by its own
// name before these.
constexpr std::array<std::wstring_view, 7> kEffectSliderNames{
    L"bar_general_speed_0",    L"bar_const_brightness_0", L"bar_general_speed_1",
    L"bar_const_brightness_1", L"bar_const_brightness_2", L"bar_general_speed_3",
    L"bar_const_brightness_3"};

// The ranges the tables keep when they load, so that what a slider sets survives a restart.
constexpr int kMaxBrightness = 5;
constexpr int kMaxSpeed = 2;
constexpr int kMaxSideLevel = 7;
// Side modes up to this one are animated: their level is a speed.
constexpr int32_t kLastSpeedSideMode = 2;

// Used for a list that is absent or has nothing selected.
constexpr int32_t kNoSelection = -1;
// The direction stored when neither direction radio is checked.
constexpr uint8_t kNoDirection = 0xFF;

template <typename T>
T* FindByName(const kit::Control& root, std::wstring_view name) {
    return root.FindChildByName2<T>(name);
}

// Keeps the low 8 bits, e.g. 261 becomes 5; values inside the sliders' ranges pass through
// unchanged.
uint8_t LowByte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

// The checks are ordered so that each band is tested once: effect 0 gives 2, 5 gives 0, 9 gives 1,
// the last slot gives 3, and -1 gives -1.
int EffectPage(int32_t effect) {
    if (effect < 0 || effect >= LedEffectTable::kSlotCount) {
        return -1;
    }
    if (effect <= 1) {
        return 2;
    }
    if (effect >= 4 && effect <= 7) {
        return 0;
    }
    return effect == LedEffectTable::kSlotCount - 1 ? 3 : 1;
}

LightingPanel::LightingPanel(LedEffectTable& effects, SideLightTable& sideLights,
                             ILightingReports& reports)
    : effects_(effects), sideLights_(sideLights), reports_(reports) {}

void LightingPanel::FindControls(const kit::Control& root) {
    effectTabs_ = FindByName<kit::STabCtrl>(root, L"tab_color_effect");
    spareList_ = FindByName<kit::SComboBox>(root, L"cbx_in_lv");
    if (spareList_) {
        spareList_->SetCurSel(0, true);
        spareList_->Subscribe(kit::EventKind::SelectionChange, this,
                              &LightingPanel::OnSpareSelectionChanged);
    }
    effectList_ = FindByName<kit::SComboBox>(root, L"cbx_color_effect");
    sideModeList_ = FindByName<kit::SComboBox>(root, L"cbx_side_color_effect");
    // Both lists share one handler, which tells them apart by id.
    for (kit::SComboBox* list : {effectList_, sideModeList_}) {
        if (list) {
            list->Subscribe(kit::EventKind::SelectionChange, this,
                            &LightingPanel::OnListSelectionChanged);
        }
    }
    sideLevelLabel_ = FindByName<kit::SWindow>(root, L"text_side_brightness");
    FindSliders(root);
    directionRadios_.Build(root, {kDirectionLeftId, kDirectionRightId});
    originRadios_.Build(root, {kOriginLeftId, kOriginCentreId});
    // Kept outside originRadios_ so that ShowRadios can check whether it is the radio currently
    // checked.
    originRight_ = root.FindChildByID2<kit::SRadioBox>(kOriginRightId);
}

void LightingPanel::FindSliders(const kit::Control& root) {
    sideLevelBar_ = FindByName<kit::SSliderBar>(root, L"bar_side_brightness");
    if (sideLevelBar_) {
        sideLevelBar_->SetRange(0, kMaxSideLevel);
    }
    for (int page = 0; page < kPageCount; ++page) {
        // A zero id in kSpeedBarIds leaves that page's speed slot null instead of searching for id
        // 0.
        speedBars_[page] =
            kSpeedBarIds[page] ? root.FindChildByID2<kit::SSliderBar>(kSpeedBarIds[page]) : nullptr;
        brightnessBars_[page] = root.FindChildByID2<kit::SSliderBar>(kBrightnessBarIds[page]);
        if (speedBars_[page]) {
            speedBars_[page]->SetRange(0, kMaxSpeed);
        }
        if (brightnessBars_[page]) {
            brightnessBars_[page]->SetRange(0, kMaxBrightness);
        }
    }
}

int32_t LightingPanel::EffectSelection() const {
    return effectList_ ? effectList_->GetCurSel() : kNoSelection;
}

int32_t LightingPanel::SideSelection() const {
    return sideModeList_ ? sideModeList_->GetCurSel() : kNoSelection;
}

void LightingPanel::ShowEffect(bool reselect) {
    const int32_t effect = effects_.current();
    if (reselect && effectList_) {
        // Runs OnEffectSelected first when the selection changes.
        effectList_->SetCurSel(effect, true);
    }
    const auto slot = effects_.slot(effect);
    // A selection with no slot in the table changes nothing after the optional re-selection.
    if (effect == kNoSelection || !slot) {
        return;
    }
    const int page = EffectPage(effect);
    if (effectTabs_) {
        effectTabs_->SetCurSel(page);
    }
    if (brightnessBars_[page]) {
        brightnessBars_[page]->SetValue(slot->brightness);
    }
    // Only pages 0 and 1 show a stored speed; the speed slider on page 3 is neither shown nor
    // read.
    if (page <= 1 && speedBars_[page]) {
        speedBars_[page]->SetValue(slot->speed);
    }
    ShowRadios(page, *slot);
}

void LightingPanel::ShowRadios(int page, const EffectSlot& slot) {
    // Radios left as they were would be read back into the slot by the next slider move, which
    // would replace a stored direction with "none".
    if (page == 0) {
        directionRadios_.Check(slot.direction);
    } else if (page == 3) {
        // Left and right both stand for origin 1; a checked right radio already shows it.
        const bool rightShown = originRight_ && originRight_->isChecked() && slot.selection == 1;
        if (!rightShown) {
            // Selection 2 checks the centre radio (index 1); selection 1, or any other value,
            // checks left.
            originRadios_.Check(slot.selection == 2 ? 1 : 0);
        }
    }
}

void LightingPanel::ReadEffectControls() {
    const int32_t effect = EffectSelection();
    // The selection becomes current even when the table has no slot for it.
    effects_.setCurrent(effect);
    auto slot = effects_.slot(effect);
    if (effect == kNoSelection || !slot) {
        return;
    }
    const int page = EffectPage(effect);
    if (brightnessBars_[page]) {
        slot->brightness = LowByte(brightnessBars_[page]->GetValue());
    }
    if (page <= 1 && speedBars_[page]) {
        slot->speed = LowByte(speedBars_[page]->GetValue());
    }
    if (page == 0) {
        const int direction = directionRadios_.Index();
        // The right radio gives index 1 and direction 1; no checked radio gives 0xFF.
        slot->direction = direction < 0 ? kNoDirection : LowByte(direction);
    }
    if (page == 3) {
        const int origin = originRadios_.Index();
        // Left stores 1 and centre stores 2. With the right radio or nothing checked, the group
        // reports neither index and 1 is stored, matching "left and right both stand for origin
        // 1".
        slot->selection = origin == 0 || origin == 1 ? LowByte(origin + 1) : 1;
    }
    // The edited slot is written back through setSlot before the table is saved.
    effects_.setSlot(effect, *slot);
    effects_.save();
}

void LightingPanel::OnEffectSelected() {
    const int32_t effect = EffectSelection();
    effects_.setCurrent(effect);
    // False because the list already shows this selection, so it is not set again.
    ShowEffect(false);
    reports_.SendEffectReport(effect);
}

void LightingPanel::OnEffectControlChanged() {
    ReadEffectControls();
    // The report goes out even when ReadEffectControls returned early for a missing selection or
    // slot.
    reports_.SendEffectReport(EffectSelection());
}

void LightingPanel::ShowSideCaption() {
    if (sideLevelLabel_) {
        // Modes 0 to 2 show "Speed" and higher modes show "Brightness", because for animated modes
        // the level is a speed.
        sideLevelLabel_->SetWindowText(sideLights_.current() > kLastSpeedSideMode ? L"Brightness"
                                                                                  : L"Speed");
    }
}

void LightingPanel::ShowSideLight(bool reselect) {
    const int32_t mode = sideLights_.current();
    ShowSideCaption();
    if (reselect && sideModeList_) {
        // Runs OnSideModeSelected first when the selection changes.
        sideModeList_->SetCurSel(mode, true);
    }
    const auto slot = sideLights_.slot(mode);
    if (mode != kNoSelection && slot && sideLevelBar_) {
        sideLevelBar_->SetValue(slot->level());
    }
}

void LightingPanel::OnSideModeSelected() {
    const int32_t mode = SideSelection();
    sideLights_.setCurrent(mode);
    ShowSideCaption();
    if (const auto slot = sideLights_.slot(mode); slot && sideLevelBar_) {
        sideLevelBar_->SetValue(slot->level());
    }
    reports_.SendSideReport(mode);
}

void LightingPanel::OnSideLevelChanged() {
    const int32_t mode = SideSelection();
    sideLights_.setCurrent(mode);
    if (auto slot = sideLights_.slot(mode); slot && sideLevelBar_) {
        // Only the low 4 bits are kept; a slider value of 7 stays 7.
        slot->setLevel(static_cast<uint8_t>(sideLevelBar_->GetValue() & 0x0F));
        sideLights_.setSlot(mode, *slot);
        sideLights_.save();
    }
    // Sent even when there is no slot or slider, so the keyboard always receives the current mode.
    reports_.SendSideReport(SideSelection());
}

void LightingPanel::ShowAndSendCurrent() {
    if (effectList_) {
        // Unlike ShowEffect(true), the lists are set with false and the reports are sent below, so
        // they go out even when a selection did not change.
        effectList_->SetCurSel(effects_.current(), false);
    }
    ShowEffect(false);
    if (sideModeList_) {
        sideModeList_->SetCurSel(sideLights_.current(), false);
    }
    ShowSideLight(false);
    SendCurrentLighting();
}

void LightingPanel::SendCurrentLighting() {
    // The effect report goes before the side report.
    reports_.SendEffectReport(effects_.current());
    reports_.SendSideReport(sideLights_.current());
}

bool LightingPanel::HandleEvent(kit::Event& event) {
    if (event.kind == kit::EventKind::SliderPosition) {
        // Only sliders are handled here; a slider-position event from any other sender is not the
        // panel's.
        if (!event.sender || !event.sender->IsClass(kit::SSliderBar::kTag)) {
            return false;
        }
        // The side slider is checked by name first, because it updates the side light table rather
        // than an effect slot.
        if (event.name == L"bar_side_brightness") {
            OnSideLevelChanged();
            return true;
        }
        for (const std::wstring_view name : kEffectSliderNames) {
            if (event.name == name) {
                OnEffectControlChanged();
                return true;
            }
        }
        // A slider with any other name is left for other handlers.
        return false;
    }
    if (event.kind == kit::EventKind::Command) {
        switch (event.id) {
            case kDirectionLeftId:
            case kDirectionRightId:
            case kOriginLeftId:
            case kOriginCentreId:
            // The right origin radio also re-reads the page; while it is checked, the origin group
            // reports neither index and the origin becomes 1.
            case kOriginRightId:
                OnEffectControlChanged();
                return true;
            default:
                return false;
        }
    }
    return false;
}

bool LightingPanel::OnListSelectionChanged(kit::Event& event) {
    if (!event.sender || !event.sender->IsClass(kit::SComboBox::kTag)) {
        return false;
    }
    if (event.id == kEffectListId) {
        OnEffectSelected();
    } else if (event.id == kSideModeListId) {
        OnSideModeSelected();
    }
    // True for any combo box sender, even one whose id matches neither list.
    return true;
}

// Takes the spare list's selection changes without acting on them.
bool LightingPanel::OnSpareSelectionChanged(kit::Event&) {
    return true;
}
