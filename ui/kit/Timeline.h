#pragma once

#include <QTimer>

#include <vector>

namespace kit {

// Called on every frame of the timeline; each call stands for Timeline::kFrameMs.
class ITimelineHandler {
public:
    virtual void OnNextFrame() = 0;
    // Whether the handler needs frames now. The timer runs only while one does, so an idle
    // program is not woken 100 times a second; a handler that starts animating calls Wake.
    virtual bool IsAnimating() const { return true; }

protected:
    ~ITimelineHandler() = default;
};

// The animation timeline: a 10 ms frame tick for animated controls. Normally a timer drives
// it, only while a registered handler is animating; with automatic driving off (tests), frames
// happen only through Tick(), so a test moves time exactly.
class Timeline {
public:
    static constexpr int kFrameMs = 10;

    Timeline();

    void SetAutomatic(bool automatic);
    // A handler is registered at most once.
    void Register(ITimelineHandler* handler);
    void Unregister(ITimelineHandler* handler);
    bool IsRegistered(const ITimelineHandler* handler) const;
    // A handler began to animate: the timer runs again.
    void Wake() { UpdateTimer(); }
    bool IsTimerRunning() const { return timer_.isActive(); }
    // One frame for every registered handler.
    void Tick();
    // `frames` frames, as if frames × 10 ms had passed.
    void Advance(int frames);

private:
    void UpdateTimer();

    QTimer timer_;
    bool automatic_ = true;
    std::vector<ITimelineHandler*> handlers_;
};

// A handler's place on the application's timeline, given up when this is destroyed. The
// application outlives its windows.
class TimelineRegistration {
public:
    TimelineRegistration() = default;
    ~TimelineRegistration();
    TimelineRegistration(const TimelineRegistration&) = delete;
    TimelineRegistration& operator=(const TimelineRegistration&) = delete;

    // On the present application's timeline; nothing without an application.
    void Register(ITimelineHandler* handler);
    // The handler began to animate.
    void Wake();

private:
    Timeline* timeline_ = nullptr;
    ITimelineHandler* handler_ = nullptr;
};

}  // namespace kit
