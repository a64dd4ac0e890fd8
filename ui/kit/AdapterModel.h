#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace kit {

class SAdapterBase;

// An adapter's rows as a Qt item model, so that Qt's item views give the kit's lists their
// selection, keyboard navigation and screen reader support. It keeps no data of its own: the
// rows are the adapter's, the columns are named by the list's header, and a cell's text for
// screen readers comes from the row window that shows it.
class AdapterModel : public QAbstractTableModel {
public:
    using CellText = std::function<QString(int row, int column)>;

    explicit AdapterModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetAdapter(SAdapterBase* adapter);
    // The adapter's rows changed.
    void Refresh();
    // One title per column; without any there is one untitled column.
    void SetColumns(std::vector<QString> titles);
    void SetRowHeight(int height);
    void SetCellText(CellText text) { cellText_ = std::move(text); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    SAdapterBase* adapter_ = nullptr;
    std::vector<QString> titles_;
    int rowHeight_ = 24;
    CellText cellText_;
};

}  // namespace kit
