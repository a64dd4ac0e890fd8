/*
 * Turns a branchless tree view with the kit's header control into a multi-column list. The
 * header's items come from the layout's "header" child. Each filled row window has its column
 * cells placed under the header sections, and cell texts are read from those same cells. A header
 * click goes to the adapter's sort before the header shows the new flags. All column work needs a
 * multi-column adapter and does nothing without one.
 */
#include "ui/kit/SMCListView.h"

#include "ui/kit/Text.h"

namespace kit {
namespace {

constexpr int kDefaultHeaderHeight = 24;

}  // namespace

SMCListView::SMCListView(QWidget* parent)
    : ListViewBase<QTreeView>(parent), header_(new SHeaderCtrl(this)) {
    // Still a list view to the layout's class test.
    AddClassTag(SListView::kTag);
    AddClassTag(kTag);
    setHeader(header_);
    // Taking the header made it unclickable, as for a view that does not sort.
    header_->setSectionsClickable(true);
    header_->setFixedHeight(kDefaultHeaderHeight);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header_->SetClickHandler([this](int column) { OnHeaderClicked(column); });
}

bool SMCListView::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"headerHeight")) {
        const auto height = ParseInt(value);
        // A non-number falls back to the header's minimum height and answers false; negative
        // values clamp to 0, so "-5" gives 0.
        header_->setFixedHeight(std::max(0, height.value_or(header_->minimumHeight())));
        updateGeometries();
        return height.has_value();
    }
    return ListViewBase<QTreeView>::SetAttribute(name, value);
}

void SMCListView::InitChildFromXml(const pugi::xml_node& child) {
    // Other child elements are ignored here.
    if (std::string_view(child.name()) == "header") {
        // The header element's attributes are the header's look ("colorText", "colorBkgnd").
        for (const auto& attribute : child.attributes()) {
            // The look is applied before the items are loaded.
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
    // For example, a header section at x=80 and 120 wide puts that column's cell at (80, 0) with
    // width 120 and the row's full height.
    for (int column = 0; column < header_->GetItemCount(); ++column) {
        Control* cell = row.FindChildByName(adapter->GetColumnName(column));
        if (cell) {
            const QRect under = header_->ItemRect(column);
            cell->Widget().setGeometry(under.left(), 0, under.width(), row.height());
        }
    }
}

QString SMCListView::CellText(const SItemPanel& window, int column) const {
    const SMcAdapterBase* adapter = McAdapter();
    const Control* cell =
        adapter ? window.FindChildByName(adapter->GetColumnName(column)) : nullptr;
    // No adapter or no cell of that column's name gives empty text.
    return cell ? TextsWithin(cell->Widget()) : QString();
}

void SMCListView::OnHeaderClicked(int column) {
    SMcAdapterBase* adapter = McAdapter();
    if (!adapter) {
        return;
    }
    std::vector<SortFlag> flags = header_->GetSortFlags();
    // The adapter gets the flags by pointer and may rewrite them; they are shown only when it
    // answers true.
    if (adapter->OnSort(column, flags.data(), static_cast<int>(flags.size()))) {
        header_->SetSortFlags(flags);
    }
}

}  // namespace kit
