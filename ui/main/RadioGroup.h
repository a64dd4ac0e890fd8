#pragma once

#include <initializer_list>
#include <vector>

namespace kit {
class Control;
class SRadioBox;
}  // namespace kit

// An ordered list of radio buttons found by id. Its index is the position of the first
// checked member, -1 when none is checked (or the group is empty).
class RadioGroup {
public:
    // Finds the radios under `root`. A missing id or a control of another class keeps its
    // place empty, so the others keep their positions. Every member found starts unchecked.
    void Build(const kit::Control& root, std::initializer_list<int> ids);
    int Index() const;
    // Checks the member at `index` and unchecks the others; an index outside the group leaves
    // every member unchecked.
    void Check(int index);

private:
    std::vector<kit::SRadioBox*> members_;
};
