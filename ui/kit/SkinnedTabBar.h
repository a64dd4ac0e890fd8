#pragma once

#include <QTabBar>

namespace kit {

class STabCtrl;

// The tab control's row of items: Qt's tab bar, so the keyboard, the focus and screen readers
// (a page tab list with named tabs) work as with any Qt tab bar, drawn by the tab control with
// its skins, every item of one size.
class SkinnedTabBar : public QTabBar {
public:
    explicit SkinnedTabBar(STabCtrl& owner);

    void SetItemSize(QSize size);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    STabCtrl& owner_;
    QSize itemSize_;
};

}  // namespace kit
