#include "ui/kit/SMCListView.h"

#include "ui/kit/Text.h"

namespace kit {

SMCListView::SMCListView(QWidget* parent) : SListView(parent), header_(new SHeaderCtrl(this)) {
    AddClassTag(kTag);
    header_->SetClickHandler([this](int column) { OnHeaderClicked(column); });
}

bool SMCListView::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"headerHeight")) {
        const auto height = ParseInt(value);
        headerHeight_ = std::max(0, height.value_or(headerHeight_));
        return height.has_value();
    }
    return SListView::SetAttribute(name, value);
}

void SMCListView::InitChildFromXml(const pugi::xml_node& child) {
    if (std::string_view(child.name()) == "header") {
        // The header element's attributes are the header's look ("colorText", "colorBkgnd").
        for (const auto& attribute : child.attributes()) {
            header_->SetAttribute(Widen(attribute.name()), Widen(attribute.value()));
        }
        header_->LoadItems(child);
    }
}

void SMCListView::OnRowFilled(SItemPanel& row) {
    SMcAdapterBase* adapter = McAdapter();
    if (!adapter) {
        return;
    }
    for (int column = 0; column < header_->GetItemCount(); ++column) {
        Control* cell = row.FindChildByName(adapter->GetColumnName(column));
        if (cell) {
            const QRect under = header_->ItemRect(column);
            cell->Widget().setGeometry(under.left(), 0, under.width(), row.height());
        }
    }
}

void SMCListView::resizeEvent(QResizeEvent* event) {
    header_->setGeometry(0, 0, width(), headerHeight_);
    SListView::resizeEvent(event);
}

void SMCListView::OnHeaderClicked(int column) {
    SMcAdapterBase* adapter = McAdapter();
    if (!adapter) {
        return;
    }
    std::vector<SortFlag> flags = header_->GetSortFlags();
    if (adapter->OnSort(column, flags.data(), static_cast<int>(flags.size()))) {
        header_->SetSortFlags(flags);
    }
}

}  // namespace kit
