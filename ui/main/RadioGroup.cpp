/*
 * Keeps radio buttons found by id as an ordered list. Index and Check skip empty places, and when
 * several members are checked, Index reports the lowest position.
 */
#include "ui/main/RadioGroup.h"

#include "ui/kit/SCheckBox.h"

void RadioGroup::Build(const kit::Control& root, std::initializer_list<int> ids) {
    members_.clear();
    for (const int id : ids) {
        auto* radio = root.FindChildByID2<kit::SRadioBox>(id);
        if (radio) {
            radio->SetCheck(false);
        }
        // Pushed even when null, so position i always matches the i-th id.
        members_.push_back(radio);
    }
}

int RadioGroup::Index() const {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (members_[i] && members_[i]->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void RadioGroup::Check(int index) {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (members_[i]) {
            members_[i]->SetCheck(static_cast<int>(i) == index);
        }
    }
}
