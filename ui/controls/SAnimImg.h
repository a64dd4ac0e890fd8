#pragma once

#include "ui/kit/SWindow.h"
#include "ui/kit/Timeline.h"

// Animated image ("anmimg"): plays the states of "ani_in" as frames, "interval" ms apart, when
// the mouse comes over it and, with "autorun" ≥ 0, again "autorun" seconds after each run;
// with the default "autorun" -1 it plays "ani_out" once the in-animation is over and the mouse
// has gone. Driven by the timeline, each frame of which counts as 10 ms.
class SAnimImg : public kit::SWindow, private kit::ITimelineHandler {
public:
    static constexpr const wchar_t* kTag = L"anmimg";
    enum Phase { kIdle = 0, kIn = 1, kOut = 2 };

    explicit SAnimImg(QWidget* parent = nullptr);

    bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void OnCreate() override;
    QSize sizeHint() const override;

    int GetPhase() const { return phase_; }
    int GetFrame() const { return frame_; }
    bool IsAutorunPending() const { return autorunPending_; }
    // The skin and state that painting shows now (null skin: nothing).
    const kit::SSkin* ShownSkin() const;
    int ShownState() const;

    void OnMouseHover();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnNextFrame() override;
    bool IsAnimating() const override { return phase_ > kIdle || autorunPending_; }
    void Advance();
    void AdvanceIn();
    bool AdvanceOut();

    int interval_ = 50;
    int autorun_ = -1;
    int autorunDelay_ = 0;
    bool autorunPending_ = false;
    int hoverCount_ = 0;
    int phase_ = kIdle;
    int frame_ = 0;
    int frameElapsed_ = 0;
    int autorunElapsed_ = 0;
    kit::SkinPtr animIn_;
    kit::SkinPtr animOut_;
    kit::TimelineRegistration timeline_;
};
