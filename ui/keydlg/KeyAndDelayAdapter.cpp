/*
 * Presents the steps of one bound MacroGroup as list rows and edits that group in place. Every
 * operation that changes the group calls NotifyDataSetChanged, so the list asks GetCount and
 * GetView again. GetView fills a row from the step at its position and stores that position in the
 * row's delay edit. OnDelayChanged later uses it to find the step whose delay to set. Without a
 * bound group, each method does nothing or returns an empty result.
 */
#include "ui/keydlg/KeyAndDelayAdapter.h"

#include <cwchar>
#include <cwctype>

#include "keymap/MacroGroup.h"
#include "keymap/MacroLimits.h"
#include "ui/controls/SEditEx.h"
#include "ui/keydlg/RowClickForwarder.h"
#include "ui/kit/SListView.h"

namespace {

std::wstring LowerHex(uint32_t value) {
    // Sixteen wide characters hold the eight hex digits of any 32-bit value; 0x1B shows as "1b".
    wchar_t text[16];
    std::swprintf(text, 16, L"%x", value);
    return text;
}

void SetChildText(kit::SItemPanel& row, std::wstring_view name, std::wstring text) {
    if (kit::Control* child = row.FindChildByName(name)) {
        child->SetWindowText(std::move(text));
    }
}

bool IsBlank(const std::wstring& text) {
    for (wchar_t c : text) {
        if (!std::iswspace(static_cast<wint_t>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int KeyAndDelayAdapter::GetCount() {
    return boundGroup_ ? boundGroup_->StepCount() : 0;
}

void KeyAndDelayAdapter::GetView(int position, kit::SItemPanel& row,
                                 const pugi::xml_node& itemTemplate) {
    // A row built before keeps its children; only their texts are refreshed.
    if (!row.HasChildControls()) {
        row.CreateChildren(itemTemplate);
    }
    const MacroStep* step = GetStep(position);
    if (!step) {
        return;
    }
    SetChildText(row, L"key_code", LowerHex(step->code));
    SetChildText(row, L"key_name", step->name);
    SetChildText(row, L"key_state", StateText(step->state));
    auto* delay = row.FindChildByName2<SEditEx>(L"key_delay");
    if (!delay) {
        return;
    }
    // The position goes in before the text, so a handler already on this edit reads the delay back
    // into the step shown now.
    delay->SetUserData(position);
    delay->SetWindowText(std::to_wstring(step->delay));
    delay->Subscribe(kit::EventKind::TextChange, this, &KeyAndDelayAdapter::OnDelayChanged);
    ForwardClicksToRow(*delay, row);
}

std::wstring KeyAndDelayAdapter::GetColumnName(int column) const {
    // Column 0 is named "col1".
    return L"col" + std::to_wstring(column + 1);
}

bool KeyAndDelayAdapter::OnSort(int column, kit::SortFlag* flags, int count) {
    for (int i = 0; i < count; ++i) {
        if (i != column) {
            flags[i] = kit::SortFlag::None;
        } else {
            // Clicking the sorted column flips Ascending to Descending, any other state becomes
            // Ascending, and every other column is cleared.
            flags[i] = flags[i] == kit::SortFlag::Ascending ? kit::SortFlag::Descending
                                                            : kit::SortFlag::Ascending;
        }
    }
    return true;
}

void KeyAndDelayAdapter::SetGroup(MacroGroup* group) {
    boundGroup_ = group;
    NotifyDataSetChanged();
}

void KeyAndDelayAdapter::AddStep(uint32_t code, const std::wstring& name, uint32_t state,
                                 uint32_t delay) {
    if (!boundGroup_ || code == 0) {
        return;
    }
    boundGroup_->AppendStep({code, state, delay, name});
    NotifyDataSetChanged();
}

bool KeyAndDelayAdapter::MoveUp(int32_t row) {
    if (!boundGroup_ || !boundGroup_->MoveStepUp(row)) {
        return false;
    }
    NotifyDataSetChanged();
    return true;
}

bool KeyAndDelayAdapter::MoveDown(int32_t row) {
    if (!boundGroup_ || !boundGroup_->MoveStepDown(row)) {
        return false;
    }
    NotifyDataSetChanged();
    return true;
}

void KeyAndDelayAdapter::RemoveStep(int32_t row) {
    if (boundGroup_) {
        boundGroup_->RemoveStep(row);
        NotifyDataSetChanged();
    }
}

void KeyAndDelayAdapter::Clear() {
    if (boundGroup_) {
        boundGroup_->ClearSteps();
        NotifyDataSetChanged();
    }
}

MacroStep* KeyAndDelayAdapter::GetStep(int32_t row) const {
    return boundGroup_ ? boundGroup_->GetStep(row) : nullptr;
}

std::wstring KeyAndDelayAdapter::StateText(uint32_t state) {
    // Only 1 reads as key down; every other value reads as key up.
    return state == 1 ? L"key down" : L"key up";
}

bool KeyAndDelayAdapter::OnDelayChanged(kit::Event& event) {
    // Other events, and text changes from controls that are not SEditEx, are left alone.
    if (event.code != kit::kTextChangedCode || !event.sender ||
        !event.sender->IsClass(SEditEx::kTag)) {
        return true;
    }
    MacroStep* step = GetStep(static_cast<int32_t>(event.sender->GetUserData()));
    if (!step) {
        return true;
    }
    const std::wstring text = event.sender->GetWindowText();
    long long value = 0;
    if (std::swscanf(text.c_str(), L"%lld", &value) == 1) {
        step->delay = keymap::ClampDelay(value);
        // Out of range: the edit shows the nearest limit, which is what the step keeps.
        if (step->delay != value) {
            // Rewriting the text fires this handler again; it parses the clamped value, which now
            // matches, and stops.
            event.sender->SetWindowText(std::to_wstring(step->delay));
        }
    } else if (IsBlank(text)) {
        // A blank edit sets the delay to 0 but stays blank, so the user can type a new number.
        step->delay = 0;
    } else {
        // Unreadable text such as "abc" is replaced by the delay the step still has.
        event.sender->SetWindowText(std::to_wstring(step->delay));
    }
    return true;
}
