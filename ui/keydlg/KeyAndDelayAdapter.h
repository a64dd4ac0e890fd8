#pragma once

#include <cstdint>
#include <string>

#include "ui/kit/Event.h"
#include "ui/kit/ListAdapter.h"

struct MacroGroup;
struct MacroStep;

// The rows of the step list ("key_info"): the steps of one group, each with its key code, key
// name, state and an editable delay. Step operations change the group in memory only; the
// library's next save writes them.
class KeyAndDelayAdapter : public kit::SMcAdapterBase {
public:
    KeyAndDelayAdapter() = default;
    ~KeyAndDelayAdapter() override = default;

    int GetCount() override;
    void GetView(int position, kit::SItemPanel& row, const pugi::xml_node& itemTemplate) override;
    // "col1" to "col4".
    std::wstring GetColumnName(int column) const override;
    // Only the header's indication changes: the steps keep their playback order.
    bool OnSort(int column, kit::SortFlag* flags, int count) override;

    // Null shows no rows.
    void SetGroup(MacroGroup* group);
    MacroGroup* Group() const { return boundGroup_; }
    // Nothing without a bound group or for the code 0.
    void AddStep(uint32_t code, const std::wstring& name, uint32_t state, uint32_t delay);
    bool MoveUp(int32_t row);
    bool MoveDown(int32_t row);
    void RemoveStep(int32_t row);
    void Clear();
    MacroStep* GetStep(int32_t row) const;

    // What the state cell shows for a step's state.
    static std::wstring StateText(uint32_t state);

private:
    bool OnDelayChanged(kit::Event& event);

    MacroGroup* boundGroup_ = nullptr;
};
