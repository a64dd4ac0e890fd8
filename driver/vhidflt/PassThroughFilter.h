#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "driver/core/FilterDriver.h"

namespace vhidflt {

// Where the events that reach the system go: the pass-through uinput device.
class IEventSink {
public:
    virtual ~IEventSink() = default;
    virtual void Emit(uint16_t type, uint16_t code, int32_t value) = 0;
    // The frame is complete: what was emitted goes to the system now, in one piece.
    virtual void Flush() = 0;
};

// One grabbed event node of the keyboard. Each press and release is told to the filter logic
// with its HID key code (from MSC_SCAN, else from the key code table) and goes on to the sink
// unless the logic withholds it. Key repeats are dropped: the pass-through device repeats by
// itself, and only keys it was given. Other events (pointer motion, say) pass as they are.
// When the kernel dropped events, SYN_DROPPED is followed by the changes the lost events made
// (libevdev's list, see ReadFrame) up to a SYN_REPORT: of those, every key that came up
// comes up here too, so that no lost release leaves a key down in the system or in a client.
class PassThroughFilter {
public:
    PassThroughFilter(drivercore::FilterDriver& driver, IEventSink& sink)
        : driver_(driver), sink_(sink) {}

    void OnEvent(uint16_t type, uint16_t code, int32_t value);
    // The node went away or the daemon stops: every key still down on it comes up, so that
    // neither the system nor the program keeps one held.
    void ReleaseAll();

private:
    void OnKey(uint16_t key, int32_t value);
    void Pass(uint16_t type, uint16_t code, int32_t value);
    void EndFrame();
    void OnChangeMissed(uint16_t type, uint16_t code, int32_t value);

    drivercore::FilterDriver& driver_;
    IEventSink& sink_;
    bool resyncing_ = false;       // from SYN_DROPPED to the end of the changes missed
    std::optional<int32_t> scan_;  // MSC_SCAN of the frame, for the key that follows it
    bool framePassed_ = false;
    std::map<uint16_t, uint32_t> down_;  // evdev key -> HID key code of its press
};

}  // namespace vhidflt
