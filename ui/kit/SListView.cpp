#include "ui/kit/SListView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "ui/kit/LayoutBuilder.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SScrollBar.h"
#include "ui/kit/Text.h"

namespace kit {

SItemPanel::SItemPanel(QWidget* parent) : SWindow(parent) {
    AddClassTag(kTag);
}

bool SItemPanel::HasChildControls() const {
    for (QObject* child : children()) {
        if (Control::From(child)) {
            return true;
        }
    }
    return false;
}

void SItemPanel::CreateChildren(const pugi::xml_node& itemTemplate) {
    if (SApplication* app = SApplication::Current()) {
        LayoutBuilder(*app).CreateChildren(*this, itemTemplate);
    }
}

void SItemPanel::SetRow(int row, bool selected) {
    if (row != row_ || selected != selected_) {
        row_ = row;
        selected_ = selected;
        update();
    }
}

void SItemPanel::paintEvent(QPaintEvent* event) {
    if (selected_) {
        QPainter painter(this);
        painter.fillRect(rect(), selectedColor_.isValid() ? selectedColor_
                                                          : palette().color(QPalette::Highlight));
    }
    SWindow::paintEvent(event);
    // The selected row shows where the keyboard is when the list has the focus.
    const QWidget* viewport = parentWidget();
    if (selected_ && viewport && viewport->parentWidget()) {
        QPainter painter(this);
        PaintFocusFrame(painter, rect(), viewport->parentWidget());
    }
}

void SItemPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_(*this);
    }
}

void SItemPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Event click = MakeEvent(EventKind::Command);
        FireEvent(click);
    }
}

SListView::SListView(QWidget* parent)
    : QWidget(parent),
      Control(static_cast<QWidget&>(*this)),
      viewport_(new QWidget(this)),
      scroll_(new SScrollBar(Qt::Vertical, this)) {
    AddClassTag(kTag);
    PaletteFollowsLook();
    setFocusPolicy(Qt::StrongFocus);
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { UpdateRows(); });
}

SListView::~SListView() {
    if (adapter_) {
        adapter_->UnregisterObserver(this);
    }
}

void SListView::SetAdapter(std::shared_ptr<SAdapterBase> adapter) {
    if (adapter_) {
        adapter_->UnregisterObserver(this);
    }
    adapter_ = std::move(adapter);
    if (adapter_) {
        adapter_->RegisterObserver(this);
    }
    OnDataSetChanged();
}

bool SListView::SetSel(int index, bool notify) {
    if (index < -1 || index >= RowCount() || index == selection_) {
        return false;
    }
    Event event = MakeEvent(EventKind::SelectionChange);
    event.oldIndex = selection_;
    event.newIndex = index;
    selection_ = index;
    for (SItemPanel* row : rows_) {
        row->SetRow(row->Row(), row->Row() >= 0 && row->Row() == selection_);
    }
    if (notify) {
        FireEvent(event);
    }
    return true;
}

void SListView::EnsureVisible(int row) {
    const int top = row * itemHeight_;
    if (top < scroll_->value()) {
        scroll_->setValue(top);
    } else if (top + itemHeight_ > scroll_->value() + viewport_->height()) {
        scroll_->setValue(top + itemHeight_ - viewport_->height());
    }
}

SItemPanel* SListView::GetRowWindow(int row) const {
    for (SItemPanel* window : rows_) {
        if (window->Row() == row && row >= 0 && !window->isHidden()) {
            return window;
        }
    }
    return nullptr;
}

bool SListView::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"itemHeight")) {
        const auto height = ParseInt(value);
        if (height && *height > 0) {
            itemHeight_ = *height;
        }
        return height && *height > 0;
    }
    if (IEquals(name, L"colorSelBkgnd")) {
        SApplication* app = SApplication::Current();
        const auto color = app ? app->ResolveColor(value) : ParseHtmlColor(value);
        selectedColor_ = color.value_or(selectedColor_);
        return color.has_value();
    }
    return Control::SetAttribute(name, value);
}

bool SListView::InitFromXml(const pugi::xml_node& element, const LayoutBuilder&) {
    for (const auto& child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::string_view(child.name()) == "template") {
            template_.reset();
            template_.append_copy(child);
        } else {
            InitChildFromXml(child);
        }
    }
    return true;
}

void SListView::OnDataSetChanged() {
    if (selection_ >= RowCount()) {
        selection_ = -1;
    }
    UpdateRows();
}

int SListView::RowCount() const {
    return adapter_ ? std::max(adapter_->GetCount(), 0) : 0;
}

void SListView::UpdateRows() {
    LayoutViewport();
    const int count = RowCount();
    const int offset = scroll_->value();
    const int first = offset / itemHeight_;
    const int visible =
        std::clamp(std::min(count - first, viewport_->height() / itemHeight_ + 2), 0, count);
    for (int slot = 0; slot < visible; ++slot) {
        const int row = first + slot;
        SItemPanel& window = RowWindow(static_cast<std::size_t>(slot));
        window.setGeometry(0, row * itemHeight_ - offset, viewport_->width(), itemHeight_);
        window.SetRow(row, row == selection_);
        adapter_->GetView(row, window, template_.first_child());
        OnRowFilled(window);
        window.show();
    }
    for (std::size_t slot = static_cast<std::size_t>(visible); slot < rows_.size(); ++slot) {
        rows_[slot]->SetRow(-1, false);
        rows_[slot]->hide();
    }
}

SItemPanel& SListView::RowWindow(std::size_t slot) {
    while (rows_.size() <= slot) {
        auto* window = new SItemPanel(viewport_);
        window->SetSelectedColor(selectedColor_);
        window->SetPressedHandler([this](SItemPanel& pressed) { SetSel(pressed.Row(), true); });
        rows_.push_back(window);
    }
    return *rows_[slot];
}

void SListView::LayoutViewport() {
    const int top = HeaderHeight();
    const int height = std::max(0, this->height() - top);
    const int total = RowCount() * itemHeight_;
    const bool scrolling = total > height;
    const int barWidth = scrolling ? scroll_->sizeHint().width() : 0;
    viewport_->setGeometry(0, top, std::max(0, width() - barWidth), height);
    scroll_->setGeometry(width() - barWidth, top, barWidth, height);
    scroll_->setVisible(scrolling);
    const QSignalBlocker quiet(scroll_);
    scroll_->setRange(0, std::max(0, total - height));
    scroll_->setPageStep(std::max(1, height));
    scroll_->setSingleStep(itemHeight_);
}

void SListView::resizeEvent(QResizeEvent*) {
    UpdateRows();
}

void SListView::wheelEvent(QWheelEvent* event) {
    scroll_->setValue(scroll_->value() - wheel_.Pixels(*event, itemHeight_));
    event->accept();
}

void SListView::keyPressEvent(QKeyEvent* event) {
    const int last = RowCount() - 1;
    int row = selection_;
    switch (event->key()) {
        case Qt::Key_Up:
            row = std::max(0, row - 1);
            break;
        case Qt::Key_Down:
            row = std::min(last, row + 1);
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_End:
            row = last;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    if (row >= 0 && row <= last && row != selection_) {
        ChooseRow(row);
    }
}

void SListView::ChooseRow(int row) {
    SetSel(row, true);
    EnsureVisible(row);
    // What a click on the row would tell the row's own handlers.
    if (SItemPanel* window = GetRowWindow(row)) {
        Event click = window->MakeEvent(EventKind::Command);
        window->FireEvent(click);
    }
}

void SListView::focusInEvent(QFocusEvent* event) {
    RepaintRows();
    QWidget::focusInEvent(event);
}

void SListView::focusOutEvent(QFocusEvent* event) {
    RepaintRows();
    QWidget::focusOutEvent(event);
}

void SListView::RepaintRows() {
    for (SItemPanel* row : rows_) {
        row->update();
    }
}

void SListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBackground(painter);
}

}  // namespace kit
