/*
 * Implements the kit's list views over QListView and QTreeView: an AdapterModel wraps the adapter
 * so Qt supplies selection and keyboard handling, while a pool of SItemPanel windows on the
 * viewport draws the visible rows. The chosen row lives in selection_. ShowSelection pushes it
 * into the row windows and Qt's selection model, and OnViewSelection pulls Qt's changes back
 * through SetSel and ChooseRow. UpdateRows turns the scroll offset into a first row and refills
 * one reused window per visible slot from the adapter; reloads, resizes, geometry updates and
 * scrolls all call it.
 */
#include "ui/kit/ListViewBase.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "ui/kit/SApplication.h"
#include "ui/kit/SScrollBar.h"
#include "ui/kit/Text.h"

namespace kit {

// Takes the root, then every descendant widget findChildren returns (it searches recursively), and
// keeps the non-empty texts of those that are controls.
QString TextsWithin(const QWidget& root) {
    QStringList texts;
    std::vector<const QObject*> controls{&root};
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        controls.push_back(child);
    }
    for (const QObject* object : controls) {
        const Control* control = Control::From(const_cast<QObject*>(object));
        const QString text = control ? ToQString(control->GetWindowText()) : QString();
        if (!text.isEmpty()) {
            texts << text;
        }
    }
    return texts.join(' ');
}

template <class QtView>
ListViewBase<QtView>::ListViewBase(QWidget* parent)
    : QtView(parent), Control(static_cast<QWidget&>(*this)), model_(new AdapterModel(this)) {
    PaletteFollowsLook();
    this->setFocusPolicy(Qt::StrongFocus);
    this->setFrameShape(QFrame::NoFrame);
    this->setModel(model_);
    this->setSelectionMode(QAbstractItemView::SingleSelection);
    this->setSelectionBehavior(QAbstractItemView::SelectRows);
    this->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list scrolls when asked to (the keyboard's row, EnsureVisible), not on every SetSel.
    this->setAutoScroll(false);
    this->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    this->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    this->setVerticalScrollBar(new SScrollBar(Qt::Vertical, this));
    this->viewport()->setAutoFillBackground(false);
    // Screen readers read a cell through the window now showing its row, so a scrolled-out row
    // reads as empty.
    model_->SetCellText([this](int row, int column) {
        const SItemPanel* window = GetRowWindow(row);
        return window ? CellText(*window, column) : QString();
    });
    // Connected after setModel, which replaces the view's selection model.
    QObject::connect(this->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { OnViewSelection(); });
}

template <class QtView>
ListViewBase<QtView>::~ListViewBase() {
    // The callback captures this; clearing it keeps the model from calling into the view while it
    // is being destroyed.
    model_->SetCellText({});
    if (adapter_) {
        adapter_->UnregisterObserver(this);
    }
}

template <class QtView>
void ListViewBase<QtView>::SetAdapter(std::shared_ptr<SAdapterBase> adapter) {
    // The old adapter is left first so its later changes no longer reach this view.
    if (adapter_) {
        adapter_->UnregisterObserver(this);
    }
    adapter_ = std::move(adapter);
    if (adapter_) {
        adapter_->RegisterObserver(this);
    }
    model_->SetAdapter(adapter_.get());
    Reloaded();
}

template <class QtView>
bool ListViewBase<QtView>::SetSel(int index, bool notify) {
    // With 5 rows, SetSel(5) and SetSel(-2) answer false, and so does selecting the row already
    // selected.
    if (index < -1 || index >= RowCount() || index == selection_) {
        return false;
    }
    // The event is made before selection_ changes, and selection_ is set before ShowSelection,
    // which reads it.
    Event event = MakeEvent(EventKind::SelectionChange);
    event.oldIndex = selection_;
    event.newIndex = index;
    selection_ = index;
    ShowSelection();
    if (notify) {
        FireEvent(event);
    }
    return true;
}

template <class QtView>
void ListViewBase<QtView>::EnsureVisible(int row) {
    if (row >= 0 && row < RowCount()) {
        this->scrollTo(model_->index(row, 0));
    }
}

template <class QtView>
SItemPanel* ListViewBase<QtView>::GetRowWindow(int row) const {
    for (SItemPanel* window : rows_) {
        // Spare windows are hidden with row -1, so neither a negative row nor a scrolled-out one
        // finds a window.
        if (window->Row() == row && row >= 0 && !window->isHidden()) {
            return window;
        }
    }
    return nullptr;
}

template <class QtView>
bool ListViewBase<QtView>::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"itemHeight")) {
        // An unparsable or non-positive height is refused and the old one kept, since UpdateRows
        // divides by it.
        const auto height = ParseInt(value);
        if (height && *height > 0) {
            itemHeight_ = *height;
            model_->SetRowHeight(itemHeight_);
        }
        return height && *height > 0;
    }
    if (IEquals(name, L"colorSelBkgnd")) {
        SApplication* app = SApplication::Current();
        const auto color = app ? app->ResolveColor(value) : ParseHtmlColor(value);
        // Row windows take this color only when RowWindow creates them, so windows made earlier
        // keep the old one.
        selectedColor_ = color.value_or(selectedColor_);
        return color.has_value();
    }
    return Control::SetAttribute(name, value);
}

template <class QtView>
bool ListViewBase<QtView>::InitFromXml(const pugi::xml_node& element, const LayoutBuilder&) {
    for (const auto& child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        // A later template element replaces an earlier one.
        if (std::string_view(child.name()) == "template") {
            template_.reset();
            template_.append_copy(child);
        } else {
            InitChildFromXml(child);
        }
    }
    // True tells the layout builder that the children are handled, so they are not built as
    // controls.
    return true;
}

template <class QtView>
void ListViewBase<QtView>::OnDataSetChanged() {
    model_->Refresh();
    Reloaded();
}

template <class QtView>
QString ListViewBase<QtView>::CellText(const SItemPanel& window, int /*column*/) const {
    return TextsWithin(window);
}

template <class QtView>
void ListViewBase<QtView>::Reloaded() {
    // A selection past the new end is dropped without a selection change event.
    if (selection_ >= RowCount()) {
        selection_ = -1;
    }
    // Qt would lay the rows out on its next pass; the row windows are wanted now.
    this->executeDelayedItemsLayout();
    ShowSelection();
    UpdateRows();
}

template <class QtView>
void ListViewBase<QtView>::UpdateRows() {
    const int count = RowCount();
    const QWidget* viewport = this->viewport();
    const int offset = this->verticalScrollBar()->value();
    // With height 24, offset 100, a viewport 200 high and 50 rows: first is 4 and visible is
    // min(46, 8 + 2) = 10, so rows 4 to 13 show, row 4 at y = 96 - 100 = -4.
    const int first = offset / itemHeight_;
    const int visible =
        std::clamp(std::min(count - first, viewport->height() / itemHeight_ + 2), 0, count);
    for (int slot = 0; slot < visible; ++slot) {
        const int row = first + slot;
        // The slot, not the row, picks the window, so scrolling refills the same windows with
        // other rows.
        SItemPanel& window = RowWindow(static_cast<std::size_t>(slot));
        window.setGeometry(0, row * itemHeight_ - offset, viewport->width(), itemHeight_);
        window.SetRow(row, row == selection_);
        adapter_->GetView(row, window, template_.first_child());
        OnRowFilled(window);
        window.show();
    }
    // Windows past the visible count stay for reuse, hidden and with row -1.
    for (std::size_t slot = static_cast<std::size_t>(visible); slot < rows_.size(); ++slot) {
        rows_[slot]->SetRow(-1, false);
        rows_[slot]->hide();
    }
}

template <class QtView>
SItemPanel& ListViewBase<QtView>::RowWindow(std::size_t slot) {
    while (rows_.size() <= slot) {
        auto* window = new SItemPanel(this->viewport());
        window->SetSelectedColor(selectedColor_);
        // Reads Row() at press time, so a reused window selects the row it shows then.
        window->SetPressedHandler([this](SItemPanel& pressed) { SetSel(pressed.Row(), true); });
        rows_.push_back(window);
    }
    return *rows_[slot];
}

template <class QtView>
void ListViewBase<QtView>::ShowSelection() {
    for (SItemPanel* row : rows_) {
        row->SetRow(row->Row(), row->Row() >= 0 && row->Row() == selection_);
    }
    QItemSelectionModel* selection = this->selectionModel();
    // The guard makes OnViewSelection ignore the selectionChanged signals these calls emit, so
    // nothing loops back into SetSel.
    showingSelection_ = true;
    if (selection_ < 0) {
        selection->clear();
    } else {
        selection->setCurrentIndex(model_->index(selection_, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    showingSelection_ = false;
}

template <class QtView>
void ListViewBase<QtView>::OnViewSelection() {
    if (showingSelection_) {
        return;
    }
    const QModelIndexList selected = this->selectionModel()->selectedIndexes();
    // Selection is single and by whole rows, so the first index gives the row, and none gives -1.
    const int row = selected.isEmpty() ? -1 : selected.front().row();
    if (row == selection_) {
        return;
    }
    if (row < 0) {
        SetSel(-1, true);
    } else {
        // Presses on row windows select through SetSel, whose ShowSelection is guarded, so a
        // change that reaches here comes from Qt's own handling, such as its keys.
        ChooseRow(row);
    }
}

template <class QtView>
void ListViewBase<QtView>::ChooseRow(int row) {
    SetSel(row, true);
    // The view scrolls to the row only through this call, since auto-scroll is off.
    EnsureVisible(row);
    // What a click on the row would tell the row's own handlers.
    if (SItemPanel* window = GetRowWindow(row)) {
        Event click = window->MakeEvent(EventKind::Command);
        window->FireEvent(click);
    }
}

template <class QtView>
bool ListViewBase<QtView>::event(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        // Paints the view's own widget behind the viewport; the painter is closed before Qt
        // handles the event.
        QPainter painter(this);
        PaintBackground(painter);
    }
    return QtView::event(event);
}

template <class QtView>
void ListViewBase<QtView>::resizeEvent(QResizeEvent* event) {
    QtView::resizeEvent(event);
    // Row windows span the viewport's width and their number follows its height.
    UpdateRows();
}

template <class QtView>
void ListViewBase<QtView>::updateGeometries() {
    QtView::updateGeometries();
    // The step arrows move by one row.
    this->verticalScrollBar()->setSingleStep(itemHeight_);
    UpdateRows();
}

template <class QtView>
void ListViewBase<QtView>::scrollContentsBy(int dx, int dy) {
    QtView::scrollContentsBy(dx, dy);
    // Scrolling also moves the viewport's child windows by dy; UpdateRows then puts each one at
    // its row's place.
    UpdateRows();
}

template <class QtView>
void ListViewBase<QtView>::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = this->verticalScrollBar();
    // setValue keeps the result within the bar's range; accepting the event keeps it from reaching
    // the parent.
    bar->setValue(bar->value() - wheel_.Pixels(*event, itemHeight_));
    event->accept();
}

template <class QtView>
void ListViewBase<QtView>::focusInEvent(QFocusEvent* event) {
    // The view's paintEvent draws nothing, so the row windows are repainted on each focus change.
    RepaintRows();
    QtView::focusInEvent(event);
}

template <class QtView>
void ListViewBase<QtView>::focusOutEvent(QFocusEvent* event) {
    RepaintRows();
    QtView::focusOutEvent(event);
}

template <class QtView>
void ListViewBase<QtView>::RepaintRows() {
    for (SItemPanel* row : rows_) {
        row->update();
    }
}

// Instantiates the two views that the header declares extern, so the template bodies are compiled
// here only.
template class ListViewBase<QListView>;
template class ListViewBase<QTreeView>;

}  // namespace kit
