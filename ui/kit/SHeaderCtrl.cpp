/*
 * Horizontal list header whose columns come from items_ (source text, translated text, width and
 * sort flag) rather than from the model's data. ShowItems pushes the titles into an AdapterModel,
 * creating one when the header has none, and ResizeSections applies the stored widths. reset
 * applies them again whenever Qt resets the header. paintEvent draws each item itself with the
 * style's header control, including the sort indicator from its flag. Section clicks reach
 * clicked_ only for indexes within items_.
 */
#include "ui/kit/SHeaderCtrl.h"

#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>

#include "ui/kit/AdapterModel.h"
#include "ui/kit/Text.h"

namespace kit {

SHeaderCtrl::SHeaderCtrl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), Control(static_cast<QWidget&>(*this)) {
    AddClassTag(kTag);
    PaletteFollowsLook();
    // Fixed sizes, no stretching and no moving, so section widths come only from items_.
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(0);
    setMaximumSectionSize(kMaxItemWidth);
    setStretchLastSection(false);
    setSectionsMovable(false);
    setSectionsClickable(true);
    setHighlightSections(false);
    // Behind and beyond the sections shows what is behind the header.
    viewport()->setAutoFillBackground(false);
    connect(this, &QHeaderView::sectionClicked, this, [this](int column) {
        // The model may have more columns than items; clicks beyond the items, or with no callback
        // set, are dropped.
        if (clicked_ && column < GetItemCount()) {
            clicked_(column);
        }
    });
}

void SHeaderCtrl::LoadItems(const pugi::xml_node& header) {
    items_.clear();
    for (const auto& item : header.children("item")) {
        const std::wstring source = Widen(item.text().get());
        // The width defaults to 80 and is clamped to 0..kMaxItemWidth, so width="-5" gives 0.
        const int width = std::clamp(item.attribute("width").as_int(80), 0, kMaxItemWidth);
        // Every reload starts the items unsorted.
        items_.push_back({source, ToQString(Translate(source)), width, SortFlag::None});
    }
    ShowItems();
}

QRect SHeaderCtrl::ItemRect(int index) const {
    // Items and model sections can differ in number, so both bounds are checked.
    if (index < 0 || index >= GetItemCount() || index >= count()) {
        return {};
    }
    return {sectionViewportPosition(index), 0, sectionSize(index), height()};
}

std::vector<SortFlag> SHeaderCtrl::GetSortFlags() const {
    std::vector<SortFlag> flags;
    for (const auto& item : items_) {
        flags.push_back(item.sort);
    }
    return flags;
}

void SHeaderCtrl::SetSortFlags(const std::vector<SortFlag>& flags) {
    // Extra flags are ignored, and items beyond the given flags keep theirs.
    for (std::size_t i = 0; i < items_.size() && i < flags.size(); ++i) {
        items_[i].sort = flags[i];
    }
    viewport()->update();
}

void SHeaderCtrl::Retranslate() {
    for (auto& item : items_) {
        item.text = ToQString(Translate(item.source));
    }
    ShowItems();
}

QSize SHeaderCtrl::sizeHint() const {
    QSize hint = QHeaderView::sizeHint();
    // A fixed height, with minimum equal to maximum, is answered as is; otherwise Qt's hint
    // stands.
    if (minimumHeight() == maximumHeight()) {
        hint.setHeight(minimumHeight());
    }
    return hint;
}

void SHeaderCtrl::reset() {
    // A model reset rebuilds the sections at default sizes, so the stored widths are applied
    // again.
    QHeaderView::reset();
    ResizeSections();
}

void SHeaderCtrl::ShowItems() {
    std::vector<QString> titles;
    for (const auto& item : items_) {
        titles.push_back(item.text);
    }
    // A list's header shows the list's model; a header on its own gets one of its own.
    if (!Columns()) {
        // The header is the parent of the model it creates.
        setModel(new AdapterModel(this));
    }
    Columns()->SetColumns(std::move(titles));
    // Resized after SetColumns, since the sections exist only once the model holds the columns.
    ResizeSections();
    viewport()->update();
}

void SHeaderCtrl::ResizeSections() {
    for (int i = 0; i < GetItemCount() && i < count(); ++i) {
        resizeSection(i, items_[static_cast<std::size_t>(i)].width);
    }
}

AdapterModel* SHeaderCtrl::Columns() const {
    return dynamic_cast<AdapterModel*>(model());
}

void SHeaderCtrl::paintEvent(QPaintEvent*) {
    // Only the items are painted; with the viewport not filled, the area past the last item shows
    // what lies behind the header.
    QPainter painter(viewport());
    for (int i = 0; i < GetItemCount(); ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        QStyleOptionHeader option;
        option.initFrom(this);
        // Without it the style lays a sorted section out as a vertical header's, and the sort
        // indicator takes the place of the title.
        option.state |= QStyle::State_Horizontal;
        option.orientation = Qt::Horizontal;
        option.rect = ItemRect(i);
        option.text = item.text;
        option.section = i;
        option.textAlignment = Qt::AlignCenter;
        option.sortIndicator = item.sort == SortFlag::Ascending    ? QStyleOptionHeader::SortUp
                               : item.sort == SortFlag::Descending ? QStyleOptionHeader::SortDown
                                                                   : QStyleOptionHeader::None;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

}  // namespace kit
