/*
 * Runs an image control's frame animation from timeline ticks. phase_ goes from idle to kIn on
 * hover or when an autorun delay runs out, frame_ steps every `interval` ms, and after the last
 * in-frame the control either holds that frame and switches to kOut once the mouse has left
 * (autorun below 0) or goes idle and schedules the next run.
 */
#include "ui/controls/SAnimImg.h"

#include <QPainter>

#include "ui/kit/SApplication.h"
#include "ui/kit/Text.h"

SAnimImg::SAnimImg(QWidget* parent) : kit::SWindow(parent) {
    AddClassTag(kTag);
}

bool SAnimImg::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (kit::IEquals(name, L"ani_in") || kit::IEquals(name, L"ani_out")) {
        kit::SApplication* app = kit::SApplication::Current();
        kit::SkinPtr& skin = kit::IEquals(name, L"ani_in") ? animIn_ : animOut_;
        // Skins are looked up by name in the current application; with no application or no such
        // skin, the field is cleared and the attribute is reported as not set.
        skin = app ? app->FindSkin(value) : nullptr;
        return skin != nullptr;
    }
    if (kit::IEquals(name, L"interval") || kit::IEquals(name, L"autorun")) {
        const auto number = kit::ParseInt(value);
        int& field = kit::IEquals(name, L"interval") ? interval_ : autorun_;
        // An unreadable number keeps the previous value and reports failure.
        field = number.value_or(field);
        return number.has_value();
    }
    return kit::SWindow::SetAttribute(name, value);
}

void SAnimImg::OnCreate() {
    timeline_.Register(this);
    if (autorun_ >= 0) {
        autorunPending_ = true;
        // autorun is in seconds: 3 gives 3000 ms, which is 300 timeline frames at 10 ms each.
        autorunDelay_ = autorun_ * 1000;
        timeline_.Wake();
    }
}

QSize SAnimImg::sizeHint() const {
    return animIn_ ? animIn_->Size() : QSize(0, 0);
}

const kit::SSkin* SAnimImg::ShownSkin() const {
    if (!animIn_) {
        return nullptr;
    }
    return phase_ == kOut ? animOut_.get() : animIn_.get();
}

int SAnimImg::ShownState() const {
    return phase_ == kIdle ? 0 : frame_;
}

void SAnimImg::OnMouseHover() {
    ++hoverCount_;
    phase_ = kIn;
    frame_ = 0;
    frameElapsed_ = 0;
    // Hovering restarts the in-animation from its first frame and also restarts any pending
    // autorun countdown.
    autorunElapsed_ = 0;
    timeline_.Wake();
    update();
}

void SAnimImg::OnMouseLeave() {
    --hoverCount_;
}

void SAnimImg::OnNextFrame() {
    if (phase_ > kIdle) {
        frameElapsed_ += kit::Timeline::kFrameMs;
        // With interval 50 and 10 ms frames, every fifth tick advances one frame.
        if (frameElapsed_ >= interval_) {
            Advance();
            frameElapsed_ = 0;
        }
    }
    if (autorunPending_) {
        autorunElapsed_ += kit::Timeline::kFrameMs;
        if (autorunElapsed_ >= autorunDelay_) {
            autorunElapsed_ = 0;
            frame_ = 0;
            autorunPending_ = false;
            phase_ = kIn;
        }
    }
}

void SAnimImg::Advance() {
    if (phase_ == kIn && animIn_) {
        AdvanceIn();
        update();
    } else if (phase_ == kOut && animOut_ && AdvanceOut()) {
        update();
    }
}

void SAnimImg::AdvanceIn() {
    ++frame_;
    const int count = animIn_->StateCount();
    if (frame_ < count) {
        return;
    }
    if (autorun_ < 0) {
        // Holding the last frame keeps phase kIn, so each later interval runs this check again,
        // and a mouse that leaves afterwards still starts ani_out.
        frame_ = count - 1;
        if (hoverCount_ <= 0 && animOut_) {
            phase_ = kOut;
            frame_ = 0;
            frameElapsed_ = 0;
        }
        return;
    }
    phase_ = kIdle;
    if (autorun_ == 0) {
        frame_ = 0;
    }
    autorunPending_ = true;
}

// Answers whether the control needs repainting: the last frame ends the animation and leaves
// the picture as it is until the next repaint.
bool SAnimImg::AdvanceOut() {
    if (frame_ >= animOut_->StateCount() - 1) {
        phase_ = kIdle;
        return false;
    }
    ++frame_;
    return true;
}

void SAnimImg::paintEvent(QPaintEvent*) {
    if (const kit::SSkin* skin = ShownSkin()) {
        QPainter painter(this);
        skin->Draw(painter, rect(), ShownState());
    }
}

void SAnimImg::enterEvent(QEnterEvent* event) {
    OnMouseHover();
    kit::SWindow::enterEvent(event);
}

void SAnimImg::leaveEvent(QEvent* event) {
    OnMouseLeave();
    kit::SWindow::leaveEvent(event);
}
