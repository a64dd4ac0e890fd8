#pragma once

#include "ui/kit/STabCtrl.h"
#include "ui/kit/Timeline.h"

// A page of STabCtrl2 ("page2") with the animations its item's icon plays while the mouse
// hovers the item ("ani_in") and after it leaves ("ani_out").
class STabPage2 : public kit::STabPage {
public:
    static constexpr const wchar_t* kTag = L"page2";
    enum AnimState { kNone = 0, kIn = 1, kOut = 2 };

    explicit STabPage2(QWidget* parent = nullptr);

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;

    const kit::SkinPtr& AnimIn() const { return animIn_; }
    const kit::SkinPtr& AnimOut() const { return animOut_; }
    int animState = kNone;
    int frame = 0;
    int countdown = 0;

private:
    kit::SkinPtr animIn_;
    kit::SkinPtr animOut_;
};

// Tab control ("tabctrl2") whose pages are only its "page2" children, with a header background
// ("tabHeadBgSkin") and item icons animated by the timeline.
class STabCtrl2 : public kit::STabCtrl, private kit::ITimelineHandler {
public:
    static constexpr const wchar_t* kTag = L"tabctrl2";
    static constexpr int kFrameInterval = 50;

    explicit STabCtrl2(QWidget* parent = nullptr);

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void OnCreate() override;
    STabPage2* GetPage2(int index) const { return dynamic_cast<STabPage2*>(GetPage(index)); }
    // The skin and state that the item's icon area shows now (null skin: none).
    std::pair<const kit::SSkin*, int> ItemIcon(int index) const;

protected:
    bool IsPageTag(std::wstring_view tag) const override { return tag == STabPage2::kTag; }
    void DrawHeaderBackground(QPainter& painter, const QRect& title) override;
    void DrawItem(QPainter& painter, const QRect& rect, int index, int state) override;

private:
    void OnNextFrame() override;
    bool IsAnimating() const override;
    bool OnItemHover(kit::Event& event);
    bool OnItemLeave(kit::Event& event);
    void StartAnimation(int index, int state);
    static void StepAnimation(STabPage2& page);

    kit::SkinPtr headBackground_;
    kit::TimelineRegistration timeline_;
};
