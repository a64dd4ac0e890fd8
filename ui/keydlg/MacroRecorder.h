#pragma once

#include <cstdint>

class IClock;
class KeyAndDelayAdapter;
class MacroLibrary;

// Turns the key events of a recording into steps of the bound group. A step's delay is the
// wait after it, so each event first gives the previous step its delay (the time since the last
// recorded event, the library's fixed delay, or none, by the library's mode) and then appends a
// step whose delay stays 0 until the next event.
class MacroRecorder {
public:
    explicit MacroRecorder(IClock& clock) : clock_(clock) {}

    // Forgets the last event: the next one measures no interval.
    void Reset() { lastEventTime_ = -1; }
    void Record(KeyAndDelayAdapter& steps, const MacroLibrary& library, uint32_t code,
                bool pressed);
    // The clock at the last recorded event; -1 before the first one.
    int64_t LastEventTime() const { return lastEventTime_; }

private:
    // The delay of the step before this event; none when there is nothing to measure from.
    bool DelayBefore(const MacroLibrary& library, int64_t now, uint32_t& delay) const;

    IClock& clock_;
    int64_t lastEventTime_ = -1;
};
