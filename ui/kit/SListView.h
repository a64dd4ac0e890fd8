#pragma once

#include <QListView>

#include "ui/kit/ListViewBase.h"

namespace kit {

// List view ("listview"), a Qt list view whose rows the adapter's row windows draw.
class SListView : public ListViewBase<QListView> {
public:
    static constexpr const wchar_t* kTag = L"listview";

    explicit SListView(QWidget* parent = nullptr);
};

}  // namespace kit
