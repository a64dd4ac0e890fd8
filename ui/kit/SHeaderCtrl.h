#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/ListAdapter.h"

namespace kit {

// The column header of a multi-column list ("header"): <item width="80">Code</item> per
// column. Each column shows its sort flag; a click reports the column.
class SHeaderCtrl : public QWidget, public Control {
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Item {
        std::wstring source;
        QString text;
        int width;
        SortFlag sort;
    };
    std::vector<Item> items_;
    std::function<void(int)> clicked_;
};

}  // namespace kit
