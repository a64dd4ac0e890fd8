#include "ui/kit/SHeaderCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>

#include "ui/kit/Text.h"

namespace kit {

SHeaderCtrl::SHeaderCtrl(QWidget* parent) : QWidget(parent), Control(static_cast<QWidget&>(*this)) {
    AddClassTag(kTag);
    PaletteFollowsLook();
}

void SHeaderCtrl::LoadItems(const pugi::xml_node& header) {
    items_.clear();
    for (const auto& item : header.children("item")) {
        const std::wstring source = Widen(item.text().get());
        const int width = std::clamp(item.attribute("width").as_int(80), 0, kMaxItemWidth);
        items_.push_back({source, ToQString(Translate(source)), width, SortFlag::None});
    }
    update();
}

QRect SHeaderCtrl::ItemRect(int index) const {
    int left = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const int width = items_[static_cast<size_t>(i)].width;
        if (i == index) {
            return {left, 0, width, height()};
        }
        // Widths are clamped, so this sum stops at Qt's largest widget size and never wraps.
        left = std::min(left + width, QWIDGETSIZE_MAX);
    }
    return {};
}

std::vector<SortFlag> SHeaderCtrl::GetSortFlags() const {
    std::vector<SortFlag> flags;
    for (const auto& item : items_) {
        flags.push_back(item.sort);
    }
    return flags;
}

void SHeaderCtrl::SetSortFlags(const std::vector<SortFlag>& flags) {
    for (std::size_t i = 0; i < items_.size() && i < flags.size(); ++i) {
        items_[i].sort = flags[i];
    }
    update();
}

void SHeaderCtrl::Retranslate() {
    for (auto& item : items_) {
        item.text = ToQString(Translate(item.source));
    }
    update();
}

void SHeaderCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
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

void SHeaderCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !clicked_) {
        return;
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        if (ItemRect(i).contains(event->position().toPoint())) {
            clicked_(i);
            return;
        }
    }
}

}  // namespace kit
