#pragma once

#include <QTreeView>

#include "ui/kit/ListViewBase.h"
#include "ui/kit/SHeaderCtrl.h"
#include "ui/kit/SListView.h"

namespace kit {

// Multi-column list view ("mclistview"): a list view with a column header (child "header",
// whose attributes are the header's look; attribute "headerHeight"), on a Qt tree view without
// branches, so that its rows are chosen whole and screen readers get a table with named
// columns. Each row window's child named after a column by the adapter is placed under that
// column; a header click asks the adapter to sort and, when it accepts, shows its new sort
// flags.
class SMCListView : public ListViewBase<QTreeView> {
public:
    static constexpr const wchar_t* kTag = L"mclistview";

    explicit SMCListView(QWidget* parent = nullptr);

    SHeaderCtrl* GetHeaderCtrl() const { return header_; }

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;

protected:
    void InitChildFromXml(const pugi::xml_node& child) override;
    void OnRowFilled(SItemPanel& row) override;
    QString CellText(const SItemPanel& window, int column) const override;

private:
    void OnHeaderClicked(int column);
    // The adapter when it is a multi-column one.
    SMcAdapterBase* McAdapter() const { return dynamic_cast<SMcAdapterBase*>(GetAdapter()); }

    SHeaderCtrl* header_;
};

}  // namespace kit
