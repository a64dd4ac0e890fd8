/*
 * Adds a skinned header background and animated item icons to the kit tab control. Hover and leave
 * events start an animation by setting the state, frame and countdown fields of the item's
 * STabPage2. OnNextFrame counts those countdowns down on each timeline tick and steps the frames,
 * and ItemIcon reads the same fields when DrawItem paints. IsAnimating tells the timeline whether
 * any page still needs ticks. OnCreate registers with the timeline and subscribes the handlers, so
 * it must run before hover events arrive.
 */
#include "ui/controls/STabCtrl2.h"

#include <QPainter>

#include "ui/kit/SApplication.h"
#include "ui/kit/Text.h"

namespace {

// Null when no application is current, so the skin attributes below then fail.
kit::SkinPtr FindSkin(std::wstring_view name) {
    kit::SApplication* app = kit::SApplication::Current();
    return app ? app->FindSkin(name) : nullptr;
}

}  // namespace

STabPage2::STabPage2(QWidget* parent) : kit::STabPage(parent) {
    AddClassTag(kTag);
}

bool STabPage2::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (kit::IEquals(name, L"ani_in") || kit::IEquals(name, L"ani_out")) {
        kit::SkinPtr& skin = kit::IEquals(name, L"ani_in") ? animIn_ : animOut_;
        // An unknown skin name clears the slot and reports the attribute as failed.
        skin = FindSkin(value);
        return skin != nullptr;
    }
    return kit::STabPage::SetAttribute(name, value);
}

STabCtrl2::STabCtrl2(QWidget* parent) : kit::STabCtrl(parent) {
    AddClassTag(kTag);
}

bool STabCtrl2::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (kit::IEquals(name, L"tabHeadBgSkin")) {
        headBackground_ = FindSkin(value);
        return headBackground_ != nullptr;
    }
    return kit::STabCtrl::SetAttribute(name, value);
}

void STabCtrl2::OnCreate() {
    kit::STabCtrl::OnCreate();
    timeline_.Register(this);
    Subscribe(kit::EventKind::TabItemHover, this, &STabCtrl2::OnItemHover);
    Subscribe(kit::EventKind::TabItemLeave, this, &STabCtrl2::OnItemLeave);
}

std::pair<const kit::SSkin*, int> STabCtrl2::ItemIcon(int index) const {
    const STabPage2* page = GetPage2(index);
    // A page whose animation skin is missing falls through to the plain icon.
    if (page && page->animState == STabPage2::kIn && page->AnimIn()) {
        return {page->AnimIn().get(), page->frame};
    }
    if (page && page->animState == STabPage2::kOut && page->AnimOut()) {
        return {page->AnimOut().get(), page->frame};
    }
    const kit::STabPage* plain = GetPage(index);
    // A page without its own icon index uses the item index: item 2 with index -1 draws state 2 of
    // the icon skin.
    const int icon = plain && plain->IconIndex() >= 0 ? plain->IconIndex() : index;
    return {IconSkin().get(), icon};
}

void STabCtrl2::DrawHeaderBackground(QPainter& painter, const QRect& title) {
    if (headBackground_) {
        headBackground_->Draw(painter, title, 0);
    }
}

void STabCtrl2::DrawItem(QPainter& painter, const QRect& rect, int index, int state) {
    if (rect.isEmpty()) {
        return;
    }
    DrawItemSkin(painter, rect, state);
    const auto [skin, iconState] = ItemIcon(index);
    if (skin) {
        skin->Draw(painter, IconRect(rect), iconState);
    }
    DrawItemText(painter, rect, index, state);
}

void STabCtrl2::OnNextFrame() {
    for (int i = 0; i < GetItemCount(); ++i) {
        STabPage2* page = GetPage2(i);
        if (!page || page->animState == STabPage2::kNone) {
            continue;
        }
        // Each tick takes one timeline frame off; once 50 ms (kFrameInterval) have run out, the
        // frame advances and only that item is repainted.
        page->countdown -= kit::Timeline::kFrameMs;
        if (page->countdown <= 0) {
            StepAnimation(*page);
            page->countdown = kFrameInterval;
            UpdateItem(i);
        }
    }
}

void STabCtrl2::StepAnimation(STabPage2& page) {
    ++page.frame;
    if (page.animState == STabPage2::kIn) {
        if (!page.AnimIn()) {
            page.animState = STabPage2::kNone;
        } else {
            // The in-animation holds on its last state while the mouse stays, so IsAnimating keeps
            // counting the page until a leave starts the out-animation.
            page.frame = std::min(page.frame, page.AnimIn()->StateCount() - 1);
        }
    } else if (!page.AnimOut() || page.frame >= page.AnimOut()->StateCount() - 1) {
        page.animState = STabPage2::kNone;
    }
}

bool STabCtrl2::OnItemHover(kit::Event& event) {
    StartAnimation(event.value, STabPage2::kIn);
    return false;
}

bool STabCtrl2::OnItemLeave(kit::Event& event) {
    StartAnimation(event.value, STabPage2::kOut);
    return false;
}

void STabCtrl2::StartAnimation(int index, int state) {
    if (STabPage2* page = GetPage2(index)) {
        // Restarts from frame 0 even when the other animation was midway.
        page->animState = state;
        page->frame = 0;
        page->countdown = kFrameInterval;
        UpdateItem(index);
        timeline_.Wake();
    }
}

bool STabCtrl2::IsAnimating() const {
    for (int i = 0; i < GetItemCount(); ++i) {
        const STabPage2* page = GetPage2(i);
        if (page && page->animState != STabPage2::kNone) {
            return true;
        }
    }
    return false;
}
