#pragma once

#include <QHeaderView>

#include <functional>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/ListAdapter.h"

namespace kit {

class AdapterModel;

// The column header of a multi-column list ("header"): <item width="80">Code</item> per
// column, on a Qt header view whose sections are the items (a screen reader's column names).
// Each column shows its sort flag; a click reports the column.
class SHeaderCtrl : public QHeaderView, public Control {
public:
    static constexpr const wchar_t* kTag = L"header";
    // An item's "width" is kept within 0..kMaxItemWidth pixels.
    static constexpr int kMaxItemWidth = 0xFFFF;

    explicit SHeaderCtrl(QWidget* parent = nullptr);

    void LoadItems(const pugi::xml_node& header);
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    QRect ItemRect(int index) const;
    std::vector<SortFlag> GetSortFlags() const;
    void SetSortFlags(const std::vector<SortFlag>& flags);
    void SetClickHandler(std::function<void(int column)> handler) { clicked_ = std::move(handler); }
    void Retranslate() override;

    // A header given a fixed height (its list's "headerHeight") asks for just that.
    QSize sizeHint() const override;
    // The sections come back after the model's reset, with the items' widths.
    void reset() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Item {
        std::wstring source;
        QString text;
        int width;
        SortFlag sort;
    };
    // The items' titles to the model and their widths to the sections.
    void ShowItems();
    void ResizeSections();
    AdapterModel* Columns() const;

    std::vector<Item> items_;
    std::function<void(int)> clicked_;
};

}  // namespace kit
