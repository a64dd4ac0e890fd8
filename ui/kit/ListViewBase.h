#pragma once

#include <pugixml.hpp>

#include <QListView>
#include <QTreeView>

#include <memory>
#include <vector>

#include "ui/kit/AdapterModel.h"
#include "ui/kit/Control.h"
#include "ui/kit/ListAdapter.h"
#include "ui/kit/SItemPanel.h"
#include "ui/kit/WheelScroll.h"

namespace kit {

// What the kit's list views share, over one of Qt's item views: the adapter's rows are the
// view's model, so Qt gives the list its selection, its keyboard (Up, Down, Page Up, Page Down,
// Home, End) and its screen reader support, while row windows that the adapter fills draw the
// rows. Only the visible rows have row windows, which are reused as the list scrolls. A row
// chosen by a click or by the keyboard is selected and fires the selection change event; one
// chosen by the keyboard also fires the row's command event, as a click on it would.
// Attributes "itemHeight" and "colorSelBkgnd"; the layout's child "template" is the item
// template.
template <class QtView>
class ListViewBase : public QtView, public Control, protected IDataSetObserver {
public:
    explicit ListViewBase(QWidget* parent);
    ~ListViewBase() override;

    void SetAdapter(std::shared_ptr<SAdapterBase> adapter);
    SAdapterBase* GetAdapter() const { return adapter_.get(); }
    int GetSel() const { return selection_; }
    // -1 clears; an index outside the rows changes nothing. Answers whether it changed.
    bool SetSel(int index, bool notify = false);
    void EnsureVisible(int row);
    // The row windows made so far, and the one showing `row` (null when it is not visible).
    int GetRowWindowCount() const { return static_cast<int>(rows_.size()); }
    SItemPanel* GetRowWindow(int row) const;
    int ItemHeight() const { return itemHeight_; }

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
    bool InitFromXml(const pugi::xml_node& element, const LayoutBuilder& builder) override;
    QSize sizeHint() const override { return {200, 160}; }

protected:
    void OnDataSetChanged() override;
    // Called for each element of the layout that is not the item template.
    virtual void InitChildFromXml(const pugi::xml_node& /*child*/) {}
    // After the adapter filled a row window.
    virtual void OnRowFilled(SItemPanel& /*row*/) {}
    // What screen readers read in `column` of the row `window` shows.
    virtual QString CellText(const SItemPanel& window, int column) const;
    AdapterModel& Model() const { return *model_; }

    // The list's background behind the rows and the header.
    bool event(QEvent* event) override;
    // The row windows draw the rows.
    void paintEvent(QPaintEvent* /*event*/) override {}
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int RowCount() const { return model_->rowCount(); }
    void Reloaded();
    void UpdateRows();
    void ShowSelection();
    void OnViewSelection();
    void ChooseRow(int row);
    void RepaintRows();
    SItemPanel& RowWindow(std::size_t slot);

    std::shared_ptr<SAdapterBase> adapter_;
    AdapterModel* model_;
    pugi::xml_document template_;
    std::vector<SItemPanel*> rows_;
    int selection_ = -1;
    bool showingSelection_ = false;
    int itemHeight_ = 24;
    QColor selectedColor_;
    WheelScroll wheel_;
};

// The texts of `root` and of the controls inside it, in order, between blanks.
QString TextsWithin(const QWidget& root);

extern template class ListViewBase<QListView>;
extern template class ListViewBase<QTreeView>;

}  // namespace kit
