/*
 * Drives animation frames: each Tick calls every registered handler once. After each change the
 * timer starts or stops, depending on whether automatic driving is on and any handler reports
 * animating. TimelineRegistration ties one handler to the application's timeline and unregisters
 * it on destruction.
 */
#include "ui/kit/Timeline.h"

#include <algorithm>

#include "ui/kit/SApplication.h"

namespace kit {

Timeline::Timeline() {
    timer_.setInterval(kFrameMs);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

void Timeline::SetAutomatic(bool automatic) {
    automatic_ = automatic;
    UpdateTimer();
}

void Timeline::Register(ITimelineHandler* handler) {
    if (handler && !IsRegistered(handler)) {
        handlers_.push_back(handler);
        UpdateTimer();
    }
}

void Timeline::Unregister(ITimelineHandler* handler) {
    std::erase(handlers_, handler);
    UpdateTimer();
}

bool Timeline::IsRegistered(const ITimelineHandler* handler) const {
    return std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end();
}

void Timeline::Tick() {
    // A handler may unregister itself or another one while the frame runs.
    const auto handlers = handlers_;
    for (auto* handler : handlers) {
        // Each handler is re-checked, so one unregistered earlier in this frame is skipped. A
        // handler registered during the frame waits for the next one.
        if (IsRegistered(handler)) {
            handler->OnNextFrame();
        }
    }
    // The timer state is rechecked after the frame, so it stops once every handler has finished
    // animating.
    UpdateTimer();
}

void Timeline::Advance(int frames) {
    for (int i = 0; i < frames; ++i) {
        Tick();
    }
}

void Timeline::UpdateTimer() {
    const bool run =
        automatic_ && std::any_of(handlers_.begin(), handlers_.end(),
                                  [](auto* handler) { return handler->IsAnimating(); });
    if (run && !timer_.isActive()) {
        timer_.start();
    } else if (!run && timer_.isActive()) {
        timer_.stop();
    }
}

TimelineRegistration::~TimelineRegistration() {
    if (timeline_) {
        timeline_->Unregister(handler_);
    }
}

void TimelineRegistration::Wake() {
    if (timeline_) {
        timeline_->Wake();
    }
}

void TimelineRegistration::Register(ITimelineHandler* handler) {
    SApplication* app = SApplication::Current();
    // A second Register on the same object is ignored and the first handler is kept. Without an
    // application nothing is registered.
    if (!app || timeline_) {
        return;
    }
    timeline_ = &app->GetTimeline();
    handler_ = handler;
    timeline_->Register(handler);
}

}  // namespace kit
