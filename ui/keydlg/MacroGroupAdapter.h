#pragma once

#include <cstdint>
#include <vector>

#include "ui/keydlg/IOnMacroGroupClickedListener.h"
#include "ui/kit/Event.h"
#include "ui/kit/ListAdapter.h"

#include "keymap/MacroGroup.h"

class MacroLibrary;

// The rows of the macro group list ("macro_group"): one per group of the library, its name
// editable in the row's "group_name" edit. Every keystroke that changes a name renames the group
// and saves the library; a click anywhere in a row reports the group to the listener.
class MacroGroupAdapter : public kit::SAdapterBase {
public:
    explicit MacroGroupAdapter(MacroLibrary& library) : library_(library) {}
    ~MacroGroupAdapter() override = default;

    int GetCount() override;
    void GetView(int position, kit::SItemPanel& row, const pugi::xml_node& itemTemplate) override;

    // A negative index means the library's selected group; null when out of range.
    MacroGroup* GetGroup(int32_t index);
    // Both save the library.
    void AddGroup();
    void RemoveGroup(int32_t index);
    // Groups that came from a file, after the others; saves the library.
    void AppendGroups(std::vector<MacroGroup> groups);
    void SetListener(IOnMacroGroupClickedListener* listener) { listener_ = listener; }
    // The row clicked last, -1 before any click.
    int32_t SelectedIndex() const { return selectedIndex_; }

private:
    bool OnRename(kit::Event& event);
    bool OnRowClick(kit::Event& event);

    MacroLibrary& library_;
    int32_t selectedIndex_ = -1;
    IOnMacroGroupClickedListener* listener_ = nullptr;
};
