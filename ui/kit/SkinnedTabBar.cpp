/*
 * Qt's tab bar with every tab given one fixed size. All painting is handed to the owning tab
 * control, which also learns which tab the mouse is over.
 */
#include "ui/kit/SkinnedTabBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/STabCtrl.h"

namespace kit {

SkinnedTabBar::SkinnedTabBar(STabCtrl& owner) : QTabBar(&owner), owner_(owner) {
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    // Mouse tracking delivers move events without a pressed button, and these feed the hover
    // state.
    setMouseTracking(true);
}

void SkinnedTabBar::SetItemSize(QSize size) {
    itemSize_ = size;
    // Qt lays the items out again only when it thinks something changed.
    setIconSize(iconSize());
    updateGeometry();
    update();
}

QSize SkinnedTabBar::tabSizeHint(int) const {
    return itemSize_;
}

QSize SkinnedTabBar::minimumTabSizeHint(int) const {
    return itemSize_;
}

void SkinnedTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    owner_.PaintTitles(painter);
}

void SkinnedTabBar::mouseMoveEvent(QMouseEvent* event) {
    // tabAt gives -1 away from any tab, the same value that leaving the bar reports.
    owner_.SetHovered(tabAt(event->position().toPoint()));
    QTabBar::mouseMoveEvent(event);
}

void SkinnedTabBar::leaveEvent(QEvent* event) {
    owner_.SetHovered(-1);
    QTabBar::leaveEvent(event);
}

}  // namespace kit
