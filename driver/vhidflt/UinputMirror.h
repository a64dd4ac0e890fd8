#pragma once

#include <linux/input.h>

#include <vector>

#include "driver/vhidflt/EvdevSource.h"
#include "driver/vhidflt/PassThroughFilter.h"
#include "platform/linux/UniqueFd.h"

namespace vhidflt {

// The pass-through device of one keyboard node: a uinput device with the node's keys,
// relative axes and LEDs, named "vhidflt: <node name>", on the virtual bus so that the
// daemon never takes it for the keyboard. It repeats keys by itself at the node's rate, and
// the LED changes the system asks of it are handed back to the node. Destroying it (or the
// daemon's death) makes the kernel release every key it holds.
class UinputMirror : public IEventSink {
public:
    bool Create(const EvdevSource& source);
    int fd() const { return fd_.get(); }
    // Events are held until the frame is flushed: one write per frame, as a key press costs
    // a whole system call per event otherwise.
    void Emit(uint16_t type, uint16_t code, int32_t value) override;
    void Flush() override;
    // The LED settings the system made since the last call.
    std::vector<input_event> TakeLedRequests();

private:
    platform::UniqueFd fd_;
    std::vector<input_event> unflushed_;
};

}  // namespace vhidflt
