#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "ui/kit/ListAdapter.h"
#include "ui/kit/SWindow.h"
#include "ui/kit/WheelScroll.h"

class QScrollBar;

namespace kit {

// One row window of a list view. A click fires its command event (after the list has selected
// its row).
class SItemPanel : public SWindow {
public:
    static constexpr const wchar_t* kTag = L"itempanel";

    explicit SItemPanel(QWidget* parent = nullptr);

    bool HasChildControls() const;
    // Builds the row's controls from the list's item template.
    void CreateChildren(const pugi::xml_node& itemTemplate);
    // The row the list shows in this window now.
    int Row() const { return row_; }

    void SetRow(int row, bool selected);
    void SetPressedHandler(std::function<void(SItemPanel&)> handler) {
        pressed_ = std::move(handler);
    }
    void SetSelectedColor(QColor color) { selectedColor_ = color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int row_ = -1;
    bool selected_ = false;
    QColor selectedColor_;
    std::function<void(SItemPanel&)> pressed_;
};

// List view ("listview", attributes "itemHeight", "colorSelBkgnd"; child "template" is the
// item template). Only the visible rows have row windows, which are reused as the list
// scrolls. A click on a row selects it and fires the selection change event.
class SListView : public QWidget, public Control, protected IDataSetObserver {
public:
    static constexpr const wchar_t* kTag = L"listview";

    explicit SListView(QWidget* parent = nullptr);
    ~SListView() override;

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
    virtual int HeaderHeight() const { return 0; }
    // Called for each element of the layout that is not the item template.
    virtual void InitChildFromXml(const pugi::xml_node& /*child*/) {}
    // After the adapter filled a row window.
    virtual void OnRowFilled(SItemPanel& /*row*/) {}
    void UpdateRows();
    int RowCount() const;

    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Up, Down, Home and End choose a row as a click on it does.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ChooseRow(int row);
    void RepaintRows();
    SItemPanel& RowWindow(std::size_t slot);
    void LayoutViewport();

    std::shared_ptr<SAdapterBase> adapter_;
    pugi::xml_document template_;
    QWidget* viewport_;
    QScrollBar* scroll_;
    std::vector<SItemPanel*> rows_;
    int selection_ = -1;
    int itemHeight_ = 24;
    QColor selectedColor_;
    WheelScroll wheel_;
};

}  // namespace kit
