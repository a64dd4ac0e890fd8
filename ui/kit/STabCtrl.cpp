#include "ui/kit/STabCtrl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/Trace.h"
#include "ui/kit/LayoutBuilder.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/Text.h"

namespace kit {
namespace {

SkinPtr FindSkin(std::wstring_view name) {
    SApplication* app = SApplication::Current();
    return app ? app->FindSkin(name) : nullptr;
}

}  // namespace

STabPage::STabPage(QWidget* parent) : SWindow(parent) {
    AddClassTag(kTag);
}

bool STabPage::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"title")) {
        rawTitle_ = std::wstring(value);
        title_ = ToQString(Translate(rawTitle_));
        return true;
    }
    if (IEquals(name, L"iconIndex")) {
        const auto index = ParseInt(value);
        iconIndex_ = index.value_or(iconIndex_);
        return index.has_value();
    }
    return SWindow::SetAttribute(name, value);
}

void STabPage::Retranslate() {
    SWindow::Retranslate();
    title_ = ToQString(Translate(rawTitle_));
    if (parentWidget()) {
        parentWidget()->update();
    }
}

STabCtrl::STabCtrl(QWidget* parent) : QWidget(parent), Control(static_cast<QWidget&>(*this)) {
    AddClassTag(kTag);
    setMouseTracking(true);
    FocusWithTitles();
}

// Tabs without titles are chosen by the program, not by the user: they take no focus.
void STabCtrl::FocusWithTitles() {
    setFocusPolicy(tabHeight_ > 0 ? Qt::StrongFocus : Qt::NoFocus);
}

bool STabCtrl::SetCurSel(int index) {
    if (index < 0 || index >= GetItemCount() || index == current_) {
        return false;
    }
    Event event = MakeEvent(EventKind::TabPageChange);
    event.oldIndex = current_;
    event.newIndex = index;
    current_ = index;
    ShowCurrentPage();
    update(TitleRect());
    FireEvent(event);
    return true;
}

STabPage* STabCtrl::GetPage(int index) const {
    return index < 0 || index >= GetItemCount() ? nullptr : pages_[static_cast<size_t>(index)];
}

QRect STabCtrl::TitleRect() const {
    return {0, 0, width(), tabHeight_};
}

QRect STabCtrl::ItemRect(int index) const {
    if (index < 0 || index >= GetItemCount()) {
        return {};
    }
    return {index * tabWidth_, 0, tabWidth_, tabHeight_};
}

bool STabCtrl::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"tabSkin") || IEquals(name, L"iconSkin")) {
        (IEquals(name, L"tabSkin") ? itemSkin_ : iconSkin_) = FindSkin(value);
        return true;
    }
    if (IEquals(name, L"iconPos")) {
        const auto numbers = ParseIntList(value, 2);
        if (numbers) {
            iconPos_ = QPoint((*numbers)[0], (*numbers)[1]);
        }
        return numbers.has_value();
    }
    if (IEquals(name, L"colorTextSel")) {
        SApplication* app = SApplication::Current();
        const auto color = app ? app->ResolveColor(value) : ParseHtmlColor(value);
        selectedText_ = color.value_or(selectedText_);
        return color.has_value();
    }
    const auto number = ParseInt(value);
    int* field = IEquals(name, L"curSel")      ? &initial_
                 : IEquals(name, L"tabWidth")  ? &tabWidth_
                 : IEquals(name, L"tabHeight") ? &tabHeight_
                                               : nullptr;
    if (field) {
        *field = number.value_or(*field);
        FocusWithTitles();
        return number.has_value();
    }
    return Control::SetAttribute(name, value);
}

bool STabCtrl::InitFromXml(const pugi::xml_node& element, const LayoutBuilder& builder) {
    for (const auto& child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (!IsPageTag(Widen(child.name()))) {
            platform::Trace("kit: <%s> in a <%s> is not a page; skipped\n", child.name(),
                            element.name());
            continue;
        }
        if (auto* page = dynamic_cast<STabPage*>(builder.Create(*this, child))) {
            pages_.push_back(page);
        }
    }
    return true;
}

void STabCtrl::OnCreate() {
    current_ = initial_ >= 0 && initial_ < GetItemCount() ? initial_ : (pages_.empty() ? -1 : 0);
    LayoutPages();
    ShowCurrentPage();
}

void STabCtrl::DrawItem(QPainter& painter, const QRect& rect, int index, int state) {
    DrawItemSkin(painter, rect, state);
    if (iconSkin_) {
        const STabPage* page = GetPage(index);
        const int icon = page && page->IconIndex() >= 0 ? page->IconIndex() : index;
        iconSkin_->Draw(painter, IconRect(rect), icon);
    }
    DrawItemText(painter, rect, index, state);
}

void STabCtrl::DrawItemSkin(QPainter& painter, const QRect& rect, int state) const {
    if (itemSkin_) {
        itemSkin_->Draw(painter, rect, state);
        return;
    }
    if (state == 1) {
        painter.fillRect(rect, palette().color(QPalette::Midlight));
    } else if (state == 2) {
        painter.fillRect(rect.adjusted(0, rect.height() - 3, 0, 0),
                         palette().color(QPalette::Highlight));
    }
}

QRect STabCtrl::IconRect(const QRect& item) const {
    if (!iconSkin_) {
        return {};
    }
    const QSize size = iconSkin_->Size();
    const QPoint offset = iconPos_.value_or(QPoint(6, (item.height() - size.height()) / 2));
    return {item.topLeft() + offset, size};
}

void STabCtrl::DrawItemText(QPainter& painter, const QRect& rect, int index, int state) const {
    const STabPage* page = GetPage(index);
    if (!page) {
        return;
    }
    const QRect icon = IconRect(rect);
    const QRect text =
        icon.isEmpty() ? rect : rect.adjusted(icon.right() - rect.left() + 2, 0, 0, 0);
    painter.save();
    QColor color =
        Style().textColor.isValid() ? Style().textColor : palette().color(QPalette::WindowText);
    if (state == 2 && selectedText_.isValid()) {
        color = selectedText_;
    }
    painter.setPen(color);
    painter.drawText(text, Qt::AlignCenter, page->Title());
    painter.restore();
}

void STabCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBackground(painter);
    DrawHeaderBackground(painter, TitleRect());
    for (int i = 0; i < GetItemCount(); ++i) {
        const int state = i == current_ ? 2 : (i == hovered_ ? 1 : 0);
        const QRect rect = ItemRect(i);
        if (!rect.isEmpty()) {
            DrawItem(painter, rect, i, state);
        }
    }
    if (current_ >= 0) {
        PaintFocusFrame(painter, ItemRect(current_));
    }
}

void STabCtrl::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    SetCurSel(current_ + step);
}

void STabCtrl::mouseMoveEvent(QMouseEvent* event) {
    SetHovered(HitItem(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void STabCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        SetCurSel(HitItem(event->position().toPoint()));
    }
}

// Hovering the control is a change of its state, which the title area shows.
void STabCtrl::enterEvent(QEnterEvent* event) {
    update(TitleRect());
    QWidget::enterEvent(event);
}

void STabCtrl::leaveEvent(QEvent* event) {
    SetHovered(-1);
    update(TitleRect());
    QWidget::leaveEvent(event);
}

void STabCtrl::resizeEvent(QResizeEvent*) {
    LayoutPages();
}

void STabCtrl::LayoutPages() {
    for (STabPage* page : pages_) {
        page->setGeometry(0, tabHeight_, width(), std::max(0, height() - tabHeight_));
    }
}

void STabCtrl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        update(TitleRect());
    }
    QWidget::changeEvent(event);
}

int STabCtrl::HitItem(const QPoint& point) const {
    for (int i = 0; i < GetItemCount(); ++i) {
        if (ItemRect(i).contains(point)) {
            return i;
        }
    }
    return -1;
}

void STabCtrl::SetHovered(int index) {
    if (index == hovered_) {
        return;
    }
    const int previous = hovered_;
    hovered_ = index;
    if (previous >= 0) {
        UpdateItem(previous);
        FireItemEvent(EventKind::TabItemLeave, previous);
    }
    if (index >= 0) {
        UpdateItem(index);
        FireItemEvent(EventKind::TabItemHover, index);
    }
}

void STabCtrl::ShowCurrentPage() {
    for (int i = 0; i < GetItemCount(); ++i) {
        pages_[static_cast<size_t>(i)]->setVisible(i == current_);
    }
}

void STabCtrl::FireItemEvent(EventKind kind, int index) {
    Event event = MakeEvent(kind);
    event.value = index;
    FireEvent(event);
}

}  // namespace kit
