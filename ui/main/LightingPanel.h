#pragma once

#include <array>
#include <cstdint>

#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"
#include "ui/main/MainPorts.h"
#include "ui/main/RadioGroup.h"

namespace kit {
class Control;
class SComboBox;
class SRadioBox;
class SSliderBar;
class STabCtrl;
struct Event;
}  // namespace kit

// The page of the effect tabs that shows `effect`, -1 for an index that is no effect:
// 0 direction effects 4..7, 1 speed effects 2, 3 and 8..20, 2 the still effects 0 and 1,
// 3 effect 21 with its origin.
int EffectPage(int32_t effect);

// The lighting part of the main window: the effect list with its four pages and the side
// light. Every user action changes a lighting table, saves it at once and sends the matching
// report. The tables are the state; the controls mirror them. User-interface thread only.
class LightingPanel {
public:
    static constexpr int kPageCount = 4;

    LightingPanel(LedEffectTable& effects, SideLightTable& sideLights, ILightingReports& reports);

    // Finds the panel's controls under `root` by name, class and id; a missing control, or one
    // of another class, stays absent and the features that need it do nothing. Subscribes the
    // lists' selection changes, selects the spare list's first item and starts the radio
    // groups unchecked.
    void FindControls(const kit::Control& root);

    // Shows the table's current effect: its page, sliders and radios. With `reselect` the
    // effect list is set to it first, which saves and sends when the selection changes.
    void ShowEffect(bool reselect);
    // Copies the list's selection and the shown page into the effect table and saves it.
    void ReadEffectControls();
    void OnEffectSelected();
    void OnEffectControlChanged();
    // Shows the current side mode's caption and level; `reselect` as for ShowEffect.
    void ShowSideLight(bool reselect);
    void OnSideModeSelected();
    void OnSideLevelChanged();
    // Shows the tables' current effect and side mode, as loaded from other files, and sends
    // both to the keyboard (effect first, as at start-up) whether the selections changed or not.
    void ShowAndSendCurrent();
    // Sends the current effect and side light again, as they stand in the tables.
    void SendCurrentLighting();

    // The main window's event map rows of the panel: the sliders' positions by name and the
    // radios' commands by id. True when the event was the panel's.
    bool HandleEvent(kit::Event& event);

private:
    bool OnListSelectionChanged(kit::Event& event);
    bool OnSpareSelectionChanged(kit::Event& event);
    void FindSliders(const kit::Control& root);
    void ShowSideCaption();
    // Checks the radios of `page` that stand for what `slot` holds.
    void ShowRadios(int page, const EffectSlot& slot);
    // The list's selection, -1 when it has none or is absent.
    int32_t EffectSelection() const;
    int32_t SideSelection() const;

    LedEffectTable& effects_;
    SideLightTable& sideLights_;
    ILightingReports& reports_;

    kit::STabCtrl* effectTabs_ = nullptr;
    kit::SComboBox* effectList_ = nullptr;
    kit::SComboBox* spareList_ = nullptr;
    kit::SComboBox* sideModeList_ = nullptr;
    kit::SSliderBar* sideLevelBar_ = nullptr;
    kit::Control* sideLevelLabel_ = nullptr;
    std::array<kit::SSliderBar*, kPageCount> speedBars_{};
    std::array<kit::SSliderBar*, kPageCount> brightnessBars_{};
    RadioGroup directionRadios_;
    RadioGroup originRadios_;
    kit::SRadioBox* originRight_ = nullptr;
};
