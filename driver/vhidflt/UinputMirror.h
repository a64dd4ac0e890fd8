#pragma once

#include <linux/input.h>

#include <memory>
#include <vector>

#include "driver/vhidflt/EvdevSource.h"
#include "driver/vhidflt/PassThroughFilter.h"
#include "platform/linux/UniqueFd.h"

struct libevdev;
struct libevdev_uinput;

namespace vhidflt {

// The pass-through device of one keyboard node: a uinput device made by libevdev with the
// node's keys, relative axes and LEDs, named "vhidflt: <node name>", on the virtual bus so that
// the daemon never takes it for the keyboard. It repeats keys by itself at the node's rate, and
// the LED changes the system asks of it are handed back to the node. Destroying it (or the
// daemon's death) makes the kernel release every key it holds.
class UinputMirror : public IEventSink {
public:
    UinputMirror();
    ~UinputMirror() override;

    // False, traced, when uinput refuses the device.
    bool Create(const EvdevSource& source);
    int fd() const { return fd_.get(); }
    // Events are held until the frame is flushed: one write per frame, as a key press costs
    // a whole system call per event otherwise.
    void Emit(uint16_t type, uint16_t code, int32_t value) override;
    void Flush() override;
    // The LED settings the system made since the last call.
    std::vector<input_event> TakeLedRequests();

private:
    struct Destroy {
        void operator()(libevdev_uinput* device) const;
    };
    // The device as described, on a descriptor of its own: 0, or a negative errno.
    int Make(const libevdev* description);

    platform::UniqueFd fd_;
    std::unique_ptr<libevdev_uinput, Destroy> device_;  // destroyed before its descriptor closes
    std::vector<input_event> unflushed_;
    bool writeFailing_ = false;  // traced once until a write goes through again
};

}  // namespace vhidflt
