#pragma once

// The ids of the key function dialog's controls in the program's table of named ids. The
// dialog finds most controls by id and compares a few ids by value.
namespace macro_ids {

constexpr int kBtnMin = 65560;
constexpr int kBtnRestore = 65561;
constexpr int kBtnCancel = 65562;
constexpr int kTextRecordingKeys = 65563;
constexpr int kTabModeSelection = 65564;
constexpr int kItemUp = 65565;
constexpr int kItemDown = 65566;
constexpr int kItemDelete = 65567;
constexpr int kItemClear = 65568;
constexpr int kGroupDel = 65569;
constexpr int kGroupAdd = 65570;
constexpr int kMacroGroup = 65573;
constexpr int kKeyInfo = 65575;
constexpr int kEditRepeatTimes = 65584;
constexpr int kEditDelayTime = 65585;
constexpr int kChkRecordedDelay = 65586;
constexpr int kChkFixedDelay = 65587;
constexpr int kChkNoDelay = 65588;
constexpr int kChkRecord = 65589;
constexpr int kPlayMode = 65590;
constexpr int kChkSingleRecord = 65591;
constexpr int kEditSingleKey = 65592;
constexpr int kCmbMediaKeys = 65593;
constexpr int kCmbFunctionKeys = 65594;
constexpr int kBtnOK = 65595;
constexpr int kBtnDelete = 65596;

}  // namespace macro_ids
