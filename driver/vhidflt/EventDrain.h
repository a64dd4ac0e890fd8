#pragma once

#include <linux/input.h>

#include <functional>
#include <vector>

namespace vhidflt {

// libevdev_next_event of one node: a status (LIBEVDEV_READ_STATUS_*, or a negative errno) for
// the read flags given, the event filled in.
using NextEvent = std::function<int(unsigned int flags, input_event& event)>;

// Takes every event the node has now. After SYN_DROPPED come the changes that the lost events
// made, as libevdev works them out from the node's state (a key that came up meanwhile comes
// up), always ended by a SYN_REPORT; what the kernel still held of the broken stretch is
// dropped. False when the node is gone.
bool DrainEvents(const NextEvent& next, std::vector<input_event>& events);

}  // namespace vhidflt
