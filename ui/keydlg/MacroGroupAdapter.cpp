/*
 * Binds the list rows to the groups of a MacroLibrary held by reference. GetView stores each row's
 * position both on the row, for OnRowClick, and on its name edit, for OnRename, so the handlers
 * can map events back to groups. Every change to the set of groups calls NotifyDataSetChanged so
 * that the list rebuilds its rows.
 */
#include "ui/keydlg/MacroGroupAdapter.h"

#include <utility>

#include "keymap/MacroLibrary.h"
#include "ui/keydlg/RowClickForwarder.h"
#include "ui/kit/SEdit.h"
#include "ui/kit/SListView.h"

int MacroGroupAdapter::GetCount() {
    return library_.GroupCount();
}

void MacroGroupAdapter::GetView(int position, kit::SItemPanel& row,
                                const pugi::xml_node& itemTemplate) {
    if (!row.HasChildControls()) {
        row.CreateChildren(itemTemplate);
    }
    row.SetUserData(position);
    // Not FindChildByName2: a row without the edit is allowed and not worth a trace.
    kit::Control* name = row.FindChildByName(L"group_name");
    if (name && name->IsClass(kit::SEdit::kTag)) {
        name->Subscribe(kit::EventKind::TextChange, this, &MacroGroupAdapter::OnRename);
        // The row index goes in first: setting the text fires the rename handler, which must
        // find the row shown now, not the one this window showed before.
        name->SetUserData(position);
        // A negative position would mean the library's selected group, so it is shown no name.
        if (const MacroGroup* group = library_.GetGroup(position); group && position >= 0) {
            name->SetWindowText(group->name);
        }
        ForwardClicksToRow(name->Widget(), row);
    }
    row.Subscribe(kit::EventKind::Command, this, &MacroGroupAdapter::OnRowClick);
}

MacroGroup* MacroGroupAdapter::GetGroup(int32_t index) {
    return library_.GetGroup(index);
}

void MacroGroupAdapter::AddGroup() {
    library_.AddGroup();
    NotifyDataSetChanged();
}

void MacroGroupAdapter::AppendGroups(std::vector<MacroGroup> groups) {
    library_.AppendGroups(std::move(groups));
    NotifyDataSetChanged();
}

void MacroGroupAdapter::RemoveGroup(int32_t index) {
    library_.RemoveGroup(index);
    NotifyDataSetChanged();
}

bool MacroGroupAdapter::OnRename(kit::Event& event) {
    if (event.code == kit::kTextChangedCode && event.sender &&
        event.sender->IsClass(kit::SEdit::kTag)) {
        // Each text change renames the group at once, one keystroke at a time.
        library_.RenameGroup(static_cast<int32_t>(event.sender->GetUserData()),
                             event.sender->GetWindowText());
    }
    return true;
}

bool MacroGroupAdapter::OnRowClick(kit::Event& event) {
    const auto index = static_cast<int32_t>(event.sender->GetUserData());
    // The index is kept even when the group is gone; the listener hears only of a group that
    // exists.
    selectedIndex_ = index;
    const MacroGroup* group = index >= 0 ? library_.GetGroup(index) : nullptr;
    if (group && listener_) {
        listener_->OnMacroGroupClicked(index, group->name);
    }
    return true;
}
