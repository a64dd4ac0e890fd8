#pragma once

#include <QTabBar>
#include <QWidget>

#include <optional>

#include "ui/kit/Control.h"
#include "ui/kit/SWindow.h"

class QStackedWidget;

namespace kit {

class STabCtrl;
class SkinnedTabBar;

// A page of a tab control ("page"): "title" is its item's text, "iconIndex" the state of the
// tab control's icon skin shown on its item (-1: the item's index).
class STabPage : public SWindow {
public:
    static constexpr const wchar_t* kTag = L"page";

    explicit STabPage(QWidget* parent = nullptr);

    QString Title() const { return title_; }
    int IconIndex() const { return iconIndex_; }
    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void Retranslate() override;

private:
    STabCtrl* Owner() const;

    std::wstring rawTitle_;
    QString title_;
    int iconIndex_ = -1;
};

// Tab control ("tabctrl"): a row of items (Qt's tab bar) over the pages (Qt's page stack).
// Attributes: "curSel", "tabWidth", "tabHeight" (0: no items; the program alone chooses the
// page), "tabSkin" (item states 0 normal, 1 hovered, 2 selected), "iconSkin", "iconPos",
// "colorTextSel". Fires the page change event when the page changes, and the item hover and
// leave events (value: the item index) as the mouse moves over the items. The arrow keys on the
// items and Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp anywhere in it choose the
// page beside the current one.
class STabCtrl : public QWidget, public Control {
public:
    static constexpr const wchar_t* kTag = L"tabctrl";

    explicit STabCtrl(QWidget* parent = nullptr);

    int GetCurSel() const;
    // Answers whether the page changed; a change fires the page change event.
    bool SetCurSel(int index);
    int GetItemCount() const;
    STabPage* GetPage(int index) const;
    QRect TitleRect() const;
    QRect ItemRect(int index) const;
    int HoveredItem() const { return hovered_; }
    QTabBar* TabBar() const;
    // Shows the pages' titles again (after a language switch).
    void RefreshTitles();

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void Retranslate() override;
    bool InitFromXml(const pugi::xml_node& element, const LayoutBuilder& builder) override;
    void OnCreate() override;
    QSize sizeHint() const override { return {320, 200}; }

protected:
    // The layout tag that makes a page.
    virtual bool IsPageTag(std::wstring_view tag) const { return tag == STabPage::kTag; }
    virtual void DrawHeaderBackground(QPainter& /*painter*/, const QRect& /*title*/) {}
    // state: 0 normal, 1 hovered, 2 selected.
    virtual void DrawItem(QPainter& painter, const QRect& rect, int index, int state);
    void DrawItemSkin(QPainter& painter, const QRect& rect, int state) const;
    QRect IconRect(const QRect& item) const;
    void DrawItemText(QPainter& painter, const QRect& rect, int index, int state) const;
    const SkinPtr& IconSkin() const { return iconSkin_; }
    void UpdateItem(int index);

    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class SkinnedTabBar;
    // The header and the items, painted on the tab bar.
    void PaintTitles(QPainter& painter);
    void SetHovered(int index);
    // The tab bar takes the focus, so screen readers announce the control's name there.
    void NameTabBar();
    void ShowTitleRow();
    void LayoutParts();
    void OnBarChanged(int index);
    void FireItemEvent(EventKind kind, int index);

    SkinnedTabBar* bar_;
    QStackedWidget* stack_;
    int initial_ = 0;
    int hovered_ = -1;
    int tabWidth_ = 90;
    int tabHeight_ = 30;
    SkinPtr itemSkin_;
    SkinPtr iconSkin_;
    std::optional<QPoint> iconPos_;
    QColor selectedText_;
};

}  // namespace kit
