#pragma once

#include <memory>

#include "ui/kit/SHeaderCtrl.h"
#include "ui/kit/SListView.h"

namespace kit {

// Multi-column list view ("mclistview"): a list view with a column header (child "header",
// whose attributes are the header's look; attribute "headerHeight"). Each row window's child named
// after a column by the adapter is placed under that column; a header click asks the adapter to
// sort and, when it accepts, shows its new sort flags.
class SMCListView : public SListView {
public:
    static constexpr const wchar_t* kTag = L"mclistview";

    explicit SMCListView(QWidget* parent = nullptr);

    SHeaderCtrl* GetHeaderCtrl() const { return header_; }

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;

protected:
    int HeaderHeight() const override { return headerHeight_; }
    void InitChildFromXml(const pugi::xml_node& child) override;
    void OnRowFilled(SItemPanel& row) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnHeaderClicked(int column);
    // The adapter when it is a multi-column one.
    SMcAdapterBase* McAdapter() const { return dynamic_cast<SMcAdapterBase*>(GetAdapter()); }

    SHeaderCtrl* header_;
    int headerHeight_ = 24;
};

}  // namespace kit
