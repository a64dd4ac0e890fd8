/*
 * Keeps a tab bar and a page stack in step. The bar's currentChanged signal moves the stack and
 * fires the page change event. InitFromXml adds each page to both at the same index, with the
 * bar's signals blocked. OnCreate then chooses the first page quietly. The title row's height
 * decides whether the bar shows and takes the focus. The items are painted on the bar through
 * PaintTitles and the virtual DrawItem hooks, which subclasses can override.
 */
#include "ui/kit/STabCtrl.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "platform/Trace.h"
#include "ui/kit/LayoutBuilder.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SkinnedTabBar.h"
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
        // The raw title is kept so that Retranslate can translate it again.
        rawTitle_ = std::wstring(value);
        title_ = ToQString(Translate(rawTitle_));
        return true;
    }
    if (IEquals(name, L"iconIndex")) {
        const auto index = ParseInt(value);
        // A value that is not a number keeps the previous index and answers false.
        iconIndex_ = index.value_or(iconIndex_);
        return index.has_value();
    }
    return SWindow::SetAttribute(name, value);
}

void STabPage::Retranslate() {
    SWindow::Retranslate();
    title_ = ToQString(Translate(rawTitle_));
    // The bar holds copies of the titles, so the owner must copy them again after a language
    // switch.
    if (STabCtrl* owner = Owner()) {
        owner->RefreshTitles();
    }
}

// A page lies in its tab control's page stack.
STabCtrl* STabPage::Owner() const {
    const QWidget* stack = parentWidget();
    // A page that is not inside a tab control's stack has no owner: dynamic_cast gives null.
    return stack ? dynamic_cast<STabCtrl*>(stack->parentWidget()) : nullptr;
}

STabCtrl::STabCtrl(QWidget* parent)
    : QWidget(parent),
      Control(static_cast<QWidget&>(*this)),
      bar_(new SkinnedTabBar(*this)),
      stack_(new QStackedWidget(this)) {
    AddClassTag(kTag);
    // Focusing the control focuses the bar, where the arrow keys change pages.
    setFocusProxy(bar_);
    // Applies the default 90x30 item size.
    ShowTitleRow();
    QObject::connect(bar_, &QTabBar::currentChanged, this,
                     [this](int index) { OnBarChanged(index); });
}

// Tabs without titles are chosen by the program, not by the user: they show no items and take
// no focus.
void STabCtrl::ShowTitleRow() {
    // A negative height counts as 0.
    bar_->SetItemSize({tabWidth_, std::max(tabHeight_, 0)});
    bar_->setHidden(tabHeight_ <= 0);
    bar_->setFocusPolicy(tabHeight_ > 0 ? Qt::StrongFocus : Qt::NoFocus);
    LayoutParts();
}

int STabCtrl::GetCurSel() const {
    return bar_->currentIndex();
}

int STabCtrl::GetItemCount() const {
    return bar_->count();
}

bool STabCtrl::SetCurSel(int index) {
    // An index out of range, or the current one, answers false and fires nothing. Otherwise the
    // bar emits currentChanged, which OnBarChanged turns into the event.
    if (index < 0 || index >= GetItemCount() || index == GetCurSel()) {
        return false;
    }
    bar_->setCurrentIndex(index);
    return true;
}

void STabCtrl::OnBarChanged(int index) {
    Event event = MakeEvent(EventKind::TabPageChange);
    // The stack still shows the old page at this point, so it gives the old index.
    event.oldIndex = stack_->currentIndex();
    event.newIndex = index;
    stack_->setCurrentIndex(index);
    // The title row is repainted so the selected item's look moves to the new item.
    update(TitleRect());
    FireEvent(event);
}

STabPage* STabCtrl::GetPage(int index) const {
    // Null for an index out of range, and for a stack widget that is not a page.
    return dynamic_cast<STabPage*>(stack_->widget(index));
}

QTabBar* STabCtrl::TabBar() const {
    return bar_;
}

void STabCtrl::RefreshTitles() {
    for (int i = 0; i < GetItemCount(); ++i) {
        bar_->setTabText(i, GetPage(i)->Title());
    }
}

QRect STabCtrl::TitleRect() const {
    return {0, 0, width(), tabHeight_};
}

QRect STabCtrl::ItemRect(int index) const {
    const QRect item = bar_->tabRect(index);
    // An index out of range gives an invalid tab rectangle and so an empty one. Otherwise the
    // rectangle moves by the bar's position into the control's coordinates.
    return item.isValid() ? item.translated(bar_->pos()) : QRect();
}

void STabCtrl::UpdateItem(int index) {
    // Bar coordinates, since the bar paints the items.
    bar_->update(bar_->tabRect(index));
}

bool STabCtrl::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"tabSkin") || IEquals(name, L"iconSkin")) {
        (IEquals(name, L"tabSkin") ? itemSkin_ : iconSkin_) = FindSkin(value);
        return true;
    }
    if (IEquals(name, L"iconPos")) {
        const auto numbers = ParseIntList(value, 2);
        // When ParseIntList yields no list, the old position stays and the attribute answers
        // false.
        if (numbers) {
            iconPos_ = QPoint((*numbers)[0], (*numbers)[1]);
        }
        return numbers.has_value();
    }
    if (IEquals(name, L"colorTextSel")) {
        SApplication* app = SApplication::Current();
        // With an application the colour table resolves the value; without one it is read as an
        // HTML colour.
        const auto color = app ? app->ResolveColor(value) : ParseHtmlColor(value);
        selectedText_ = color.value_or(selectedText_);
        return color.has_value();
    }
    const auto number = ParseInt(value);
    // "curSel" is only stored here; OnCreate applies it once the pages exist.
    int* field = IEquals(name, L"curSel")      ? &initial_
                 : IEquals(name, L"tabWidth")  ? &tabWidth_
                 : IEquals(name, L"tabHeight") ? &tabHeight_
                                               : nullptr;
    if (field) {
        *field = number.value_or(*field);
        // Runs after any of the three names, although "curSel" changes no geometry.
        ShowTitleRow();
        return number.has_value();
    }
    const bool known = Control::SetAttribute(name, value);
    // After any other attribute, the control's accessible name and description are copied to the
    // bar, the widget that actually holds the focus.
    NameTabBar();
    return known;
}

void STabCtrl::Retranslate() {
    Control::Retranslate();
    NameTabBar();
}

void STabCtrl::NameTabBar() {
    bar_->setAccessibleName(accessibleName());
    bar_->setAccessibleDescription(accessibleDescription());
}

bool STabCtrl::InitFromXml(const pugi::xml_node& element, const LayoutBuilder& builder) {
    // The pages come before a page is chosen; the first one added must not count as a change.
    const QSignalBlocker quiet(bar_);
    for (const auto& child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        // IsPageTag is virtual, so subclasses can accept other tags as pages.
        if (!IsPageTag(Widen(child.name()))) {
            platform::Trace("kit: <%s> in a <%s> is not a page; skipped\n", child.name(),
                            element.name());
            continue;
        }
        // A child that builds into nothing, or into something that is not a page, is dropped.
        // Adding to the stack and to the bar together keeps their indices matched.
        if (auto* page = dynamic_cast<STabPage*>(builder.Create(*this, child))) {
            stack_->addWidget(page);
            bar_->addTab(page->Title());
        }
    }
    // Answers true even when children were skipped.
    return true;
}

void STabCtrl::OnCreate() {
    // Blocking the bar means the first choice fires no page change event; it also keeps
    // OnBarChanged from running, which is why the stack is set by hand.
    const QSignalBlocker quiet(bar_);
    // A "curSel" out of range falls back to the first page: with 3 pages, a "curSel" of 5 gives 0.
    const int first = initial_ >= 0 && initial_ < GetItemCount() ? initial_ : 0;
    bar_->setCurrentIndex(first);
    stack_->setCurrentIndex(first);
    LayoutParts();
}

void STabCtrl::PaintTitles(QPainter& painter) {
    DrawHeaderBackground(painter, TitleRect());
    for (int i = 0; i < GetItemCount(); ++i) {
        // Selection wins over hover when the same item is both.
        const int state = i == GetCurSel() ? 2 : (i == hovered_ ? 1 : 0);
        const QRect rect = ItemRect(i);
        // Items with no visible rectangle are not drawn.
        if (!rect.isEmpty()) {
            DrawItem(painter, rect, i, state);
        }
    }
    if (GetCurSel() >= 0) {
        PaintFocusFrame(painter, ItemRect(GetCurSel()), bar_);
    }
}

void STabCtrl::DrawItem(QPainter& painter, const QRect& rect, int index, int state) {
    DrawItemSkin(painter, rect, state);
    if (iconSkin_) {
        const STabPage* page = GetPage(index);
        // A page with an iconIndex of -1 at item 2 draws the icon skin's state 2.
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
    // Without a tab skin, a hovered item is filled with Midlight, and a selected one gets a
    // 3-pixel Highlight strip along its bottom.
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
    // By default the icon is 6 pixels from the item's left and centred vertically: a 30-high item
    // with a 16-high icon gives a y offset of 7.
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
    // The pen change is undone after drawing, so the next item starts from the painter's earlier
    // state.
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
    // Only the background is drawn here; the bar paints the titles through PaintTitles.
    PaintBackground(painter);
}

// Like Qt's tab widget: Ctrl+Tab and Ctrl+PageDown go to the next page, Ctrl+Shift+Tab and
// Ctrl+PageUp to the previous one, round the end, from wherever the focus is in the control.
void STabCtrl::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    // Qt reports Ctrl+Shift+Tab as Key_Backtab. With no title row these keys are passed on.
    const int step = !control || tabHeight_ <= 0                       ? 0
                     : key == Qt::Key_Backtab || key == Qt::Key_PageUp ? -1
                     : key == Qt::Key_Tab || key == Qt::Key_PageDown   ? 1
                                                                       : 0;
    // With fewer than two pages there is nothing to switch to, so the key goes to QWidget's
    // handling.
    if (step == 0 || GetItemCount() < 2) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Wraps round both ends: with 3 pages, the last (2) plus 1 gives (2+1+3)%3 = 0, and the first
    // minus 1 gives (0-1+3)%3 = 2.
    SetCurSel((GetCurSel() + step + GetItemCount()) % GetItemCount());
}

// Hovering the control is a change of its state, which the title area shows.
void STabCtrl::enterEvent(QEnterEvent* event) {
    update(TitleRect());
    QWidget::enterEvent(event);
}

void STabCtrl::leaveEvent(QEvent* event) {
    // Leaving clears the hovered item, which fires the leave event for it.
    SetHovered(-1);
    update(TitleRect());
    QWidget::leaveEvent(event);
}

void STabCtrl::resizeEvent(QResizeEvent*) {
    LayoutParts();
}

void STabCtrl::LayoutParts() {
    // A negative height gives the bar no room.
    const int title = std::max(tabHeight_, 0);
    bar_->setGeometry(0, 0, width(), title);
    // The stack's height is floored at zero when the control is shorter than the title row.
    stack_->setGeometry(0, title, width(), std::max(0, height() - title));
}

void STabCtrl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // A change of the enabled state changes how the items look.
        update(TitleRect());
    }
    QWidget::changeEvent(event);
}

void STabCtrl::SetHovered(int index) {
    // Setting the same index again fires no events.
    if (index == hovered_) {
        return;
    }
    const int previous = hovered_;
    hovered_ = index;
    // The old item's leave event fires before the new item's hover event.
    if (previous >= 0) {
        UpdateItem(previous);
        FireItemEvent(EventKind::TabItemLeave, previous);
    }
    if (index >= 0) {
        UpdateItem(index);
        FireItemEvent(EventKind::TabItemHover, index);
    }
}

void STabCtrl::FireItemEvent(EventKind kind, int index) {
    Event event = MakeEvent(kind);
    event.value = index;
    FireEvent(event);
}

}  // namespace kit
