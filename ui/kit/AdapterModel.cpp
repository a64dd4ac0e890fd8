/*
 * Exposes a list adapter to Qt item views as a flat table: rows come from the adapter's count and
 * columns from the header titles, with at least one column. It supplies no display text, only a
 * row height through the size hint and optional accessible text per cell, because row windows draw
 * the rows. Replacing the adapter, the row height or the column count resets the model, so views
 * rebuild their rows.
 */
#include "ui/kit/AdapterModel.h"

#include <QSize>

#include <algorithm>

#include "ui/kit/ListAdapter.h"

namespace kit {

void AdapterModel::SetAdapter(SAdapterBase* adapter) {
    beginResetModel();
    adapter_ = adapter;
    endResetModel();
}

void AdapterModel::Refresh() {
    // Resetting with nothing changed makes views read the adapter's count and rows again.
    beginResetModel();
    endResetModel();
}

void AdapterModel::SetColumns(std::vector<QString> titles) {
    // An unchanged column count only refreshes the header; zero titles and one title both give one
    // column, so switching between them needs no reset.
    if (std::max<std::size_t>(titles.size(), 1) == std::max<std::size_t>(titles_.size(), 1)) {
        titles_ = std::move(titles);
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        return;
    }
    beginResetModel();
    titles_ = std::move(titles);
    endResetModel();
}

void AdapterModel::SetRowHeight(int height) {
    beginResetModel();
    rowHeight_ = height;
    endResetModel();
}

int AdapterModel::rowCount(const QModelIndex& parent) const {
    // A negative adapter count shows as no rows; child indexes have no rows.
    return parent.isValid() || !adapter_ ? 0 : std::max(adapter_->GetCount(), 0);
}

int AdapterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(static_cast<int>(titles_.size()), 1);
}

QVariant AdapterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::SizeHintRole) {
        // Width 1 leaves the width to the view; only the height is set.
        return QSize(1, rowHeight_);
    }
    // Not the display role: the row windows draw the rows, and the view must draw no text.
    if (role == Qt::AccessibleTextRole && cellText_) {
        return cellText_(index.row(), index.column());
    }
    return {};
}

QVariant AdapterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(titles_.size())) {
        return {};
    }
    return titles_[static_cast<std::size_t>(section)];
}

Qt::ItemFlags AdapterModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

}  // namespace kit
