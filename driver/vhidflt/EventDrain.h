#pragma once

#include <linux/input.h>

#include <functional>
#include <vector>

namespace vhidflt {

// libevdev_next_event of one node: a status (LIBEVDEV_READ_STATUS_*, or a negative errno) for
// the read flags given, the event filled in.
using NextEvent = std::function<int(unsigned int flags, input_event& event)>;

enum class FrameRead {
    Frame,  // a frame up to its SYN_REPORT; there may be more
    Empty,  // all there was (maybe a frame's start, ended later)
    Gone,   // the node is gone
};

// Takes the node's events up to and including the next SYN_REPORT, so that a frame can be
// handled before the read that finds nothing more. After SYN_DROPPED come the changes that the
// lost events made, as libevdev works them out from the node's state (a key that came up
// meanwhile comes up), always ended by a SYN_REPORT; what the kernel still held of the broken
// stretch is dropped.
FrameRead ReadFrame(const NextEvent& next, std::vector<input_event>& events);

}  // namespace vhidflt
