/*
 * Holds the lighting panel's scripted user actions and the expected outcome of each series, shared
 * by tests over fakes and against the simulator. UserAction values are built by the small factory
 * functions and replayed by Perform, which drives the named control so its own events fire. Each
 * PanelCase pairs a series of actions with the exact reports sent and the effect slot and side
 * level that must follow. SavedEffect and SavedSideLevel read those values back from the saved XML
 * so a test can compare file and memory.
 */
#pragma once

#include <QString>

#include <pugixml.hpp>

#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "lighting/LedEffectTable.h"
#include "ui/kit/SCheckBox.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SSliderBar.h"

// The lighting panel's user actions and what each series of them sends and stores, shared by
// the panel's tests over fakes and the main window's tests against the simulator.

// One thing a user does on the panel.
struct UserAction {
    // The kind picks which control type Perform looks the name up as.
    enum Kind { kSelectEffect, kSelectSide, kSlide, kClick } kind;
    const wchar_t* control = nullptr;
    // The index or slider value to set; kClick ignores it.
    int value = 0;
};

inline UserAction SelectEffect(int effect) {
    return {UserAction::kSelectEffect, L"cbx_color_effect", effect};
}
inline UserAction SelectSide(int mode) {
    return {UserAction::kSelectSide, L"cbx_side_color_effect", mode};
}
inline UserAction Slide(const wchar_t* slider, int value) {
    return {UserAction::kSlide, slider, value};
}
inline UserAction Click(const wchar_t* radio) {
    return {UserAction::kClick, radio, 0};
}

// Does it as the user would: the controls fire their own events.
inline void Perform(const kit::Control& root, const UserAction& action) {
    // Each case looks the control up under the host by name and acts on it, so a name missing from
    // the layout is not handled here.
    switch (action.kind) {
        case UserAction::kSelectEffect:
        case UserAction::kSelectSide:
            // Both combo box kinds share one path: only the control name differs.
            root.FindChildByName2<kit::SComboBox>(action.control)->setCurrentIndex(action.value);
            break;
        case UserAction::kSlide:
            root.FindChildByName2<kit::SSliderBar>(action.control)->setValue(action.value);
            break;
        case UserAction::kClick:
            root.FindChildByName2<kit::SRadioBox>(action.control)->click();
            break;
    }
}

inline std::vector<uint8_t> PanelBytes(std::initializer_list<int> values) {
    // Each int is narrowed to a byte as it is copied.
    return std::vector<uint8_t>(values.begin(), values.end());
}

struct PanelCase {
    const char* name;
    std::vector<UserAction> actions;
    std::vector<std::vector<uint8_t>> reports;  // every report the actions send, in order
    int effect;                                 // the effect table's selection afterwards,
    EffectSlot slot;                            // that effect's slot in memory and file,
    int side;                                   // the side table's selection and
    int sideLevel;                              // that mode's level, afterwards
};

// Defaults: effect slots 5, 2, 0, 0; side levels 4 for modes 0..2 and 7 for the others.
inline const std::vector<PanelCase>& PanelCases() {
    // Built once on the first call and returned by reference. In an effect report byte 3 is the
    // effect, byte 4 brightness and byte 5 speed, while bytes 6 and 7 follow the origin and
    // direction radios. In a side report byte 6 packs the level in the high nibble and the mode in
    // the low one: mode 2 at level 1 gives 0x12, and mode 11 at the default level 7 gives 0x7B.
    static const std::vector<PanelCase> cases = {
        {"effect 5 on the direction page",
         {SelectEffect(5)},
         {PanelBytes({7, 0xFF, 0xFF, 5, 5, 2, 0, 0})},
         5,
         {5, 2, 0, 0},
         0,
         4},
        {"speed keeps the direction the page shows",
         {SelectEffect(5), Slide(L"bar_general_speed_0", 1)},
         {PanelBytes({7, 0xFF, 0xFF, 5, 5, 2, 0, 0}), PanelBytes({7, 0xFF, 0xFF, 5, 5, 1, 0, 0})},
         5,
         {5, 1, 0, 0},
         0,
         4},
        {"direction right",
         {SelectEffect(6), Click(L"radio_direction_right_0")},
         {PanelBytes({7, 0xFF, 0xFF, 6, 5, 2, 0, 0}), PanelBytes({7, 0xFF, 0xFF, 6, 5, 2, 0, 1})},
         6,
         {5, 2, 1, 0},
         0,
         4},
        {"direction left, then brightness",
         {SelectEffect(4), Click(L"radio_direction_left_0"), Slide(L"bar_const_brightness_0", 3)},
         {PanelBytes({7, 0xFF, 0xFF, 4, 5, 2, 0, 0}), PanelBytes({7, 0xFF, 0xFF, 4, 5, 2, 0, 0}),
          PanelBytes({7, 0xFF, 0xFF, 4, 3, 2, 0, 0})},
         4,
         {3, 2, 0, 0},
         0,
         4},
        {"effect 21 from the centre",
         {SelectEffect(21), Click(L"radio_loader_center_3"), Slide(L"bar_const_brightness_3", 3)},
         {PanelBytes({7, 0xFF, 0xFF, 21, 5, 2, 0, 0}), PanelBytes({7, 0xFF, 0xFF, 21, 5, 2, 1, 0}),
          PanelBytes({7, 0xFF, 0xFF, 21, 3, 2, 1, 0})},
         21,
         {3, 2, 0, 2},
         0,
         4},
        {"the right origin is outside the group and stores the left one",
         {SelectEffect(21), Click(L"radio_loader_center_3"), Click(L"radio_loader_right_3")},
         {PanelBytes({7, 0xFF, 0xFF, 21, 5, 2, 0, 0}), PanelBytes({7, 0xFF, 0xFF, 21, 5, 2, 1, 0}),
          PanelBytes({7, 0xFF, 0xFF, 21, 5, 2, 0, 0})},
         21,
         {5, 2, 0, 1},
         0,
         4},
        {"the origin page's speed re-sends without a change",
         {SelectEffect(21), Click(L"radio_loader_center_3"), Slide(L"bar_general_speed_3", 1)},
         {PanelBytes({7, 0xFF, 0xFF, 21, 5, 2, 0, 0}), PanelBytes({7, 0xFF, 0xFF, 21, 5, 2, 1, 0}),
          PanelBytes({7, 0xFF, 0xFF, 21, 5, 2, 1, 0})},
         21,
         {5, 2, 0, 2},
         0,
         4},
        {"a still effect has brightness only",
         {SelectEffect(1), Slide(L"bar_const_brightness_2", 2)},
         {PanelBytes({7, 0xFF, 0xFF, 1, 5, 2, 0, 0}), PanelBytes({7, 0xFF, 0xFF, 1, 2, 2, 0, 0})},
         1,
         {2, 2, 0, 0},
         0,
         4},
        {"a speed effect",
         {SelectEffect(10), Slide(L"bar_general_speed_1", 0), Slide(L"bar_const_brightness_1", 4)},
         {PanelBytes({7, 0xFF, 0xFF, 10, 5, 2, 0, 0}), PanelBytes({7, 0xFF, 0xFF, 10, 5, 0, 0, 0}),
          PanelBytes({7, 0xFF, 0xFF, 10, 4, 0, 0, 0})},
         10,
         {4, 0, 0, 0},
         0,
         4},
        {"side mode 5",
         {SelectSide(5)},
         {PanelBytes({7, 0xFF, 0xFF, 0x20, 0, 0, 0x75, 0})},
         0,
         {5, 2, 0, 0},
         5,
         7},
        {"side mode 2 at level 1",
         {SelectSide(2), Slide(L"bar_side_brightness", 1)},
         {PanelBytes({7, 0xFF, 0xFF, 0x20, 0, 0, 0x42, 0}),
          PanelBytes({7, 0xFF, 0xFF, 0x20, 0, 0, 0x12, 0})},
         0,
         {5, 2, 0, 0},
         2,
         1},
        {"the side level keeps the table's range",
         {SelectSide(11), Slide(L"bar_side_brightness", 3), Slide(L"bar_side_brightness", 12)},
         {PanelBytes({7, 0xFF, 0xFF, 0x20, 0, 0, 0x7B, 0}),
          PanelBytes({7, 0xFF, 0xFF, 0x20, 0, 0, 0x3B, 0}),
          PanelBytes({7, 0xFF, 0xFF, 0x20, 0, 0, 0x7B, 0})},
         0,
         {5, 2, 0, 0},
         11,
         7},
    };
    // The selection stays 0 for effect rows and 5 or less for side rows because each row starts
    // from fresh defaults.
    return cases;
}

// A lighting file's content as saved ("ledeffect.xml", "sidemodel.xml").
inline pugi::xml_node LoadSaved(const QString& content, pugi::xml_document& document) {
    // The load result is not checked; content that does not parse leaves no "effect" node, whose
    // attributes read as their defaults. The returned node lives in the caller's document, which
    // must outlive it.
    document.load_string(content.toUtf8().constData());
    return document.child("effect");
}

// The selection and the effect's item as the file holds them, before the loader clamps them.
inline std::optional<EffectSlot> SavedEffect(const QString& content, int effect) {
    pugi::xml_document document;
    const auto root = LoadSaved(content, document);
    // The default -2 matches no effect a test passes, so a missing sel gives nullopt rather than
    // effect 0.
    if (root.attribute("sel").as_int(-2) != effect) {
        return std::nullopt;
    }
    // Items are taken by position, so the file must list one item per effect in index order and
    // hold at least effect + 1 of them.
    const auto item = std::next(root.children().begin(), effect);
    return EffectSlot{static_cast<uint8_t>(item->attribute("brightness").as_uint()),
                      static_cast<uint8_t>(item->attribute("speed").as_uint()),
                      static_cast<uint8_t>(item->attribute("deriction").as_uint()),
                      static_cast<uint8_t>(item->attribute("selection").as_uint())};
}

inline int SavedSideLevel(const QString& content, int mode) {
    pugi::xml_document document;
    const auto root = LoadSaved(content, document);
    // A wrong or missing selection gives -1, which no expected level equals.
    if (root.attribute("sel").as_int(-2) != mode) {
        return -1;
    }
    // As with effects, the mode's item is found by its position among the children.
    return std::next(root.children().begin(), mode)->attribute("brightness").as_int();
}
