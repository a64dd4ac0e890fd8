#include "driver/vhidflt/EventDrain.h"

#include <libevdev/libevdev.h>

#include <cerrno>

namespace vhidflt {
namespace {

bool EndsFrame(const std::vector<input_event>& events) {
    return !events.empty() && events.back().type == EV_SYN && events.back().code == SYN_REPORT;
}

// The changes after SYN_DROPPED (already in `events`), to the end of libevdev's list.
int TakeSyncEvents(const NextEvent& next, std::vector<input_event>& events) {
    input_event event{};
    int status;
    while ((status = next(LIBEVDEV_READ_FLAG_SYNC, event)) == LIBEVDEV_READ_STATUS_SYNC) {
        events.push_back(event);
    }
    if (!EndsFrame(events)) {
        events.push_back({{}, EV_SYN, SYN_REPORT, 0});
    }
    return status;
}

bool NodeGone(int status) {
    return status < 0 && status != -EAGAIN && status != -EINTR;
}

}  // namespace

FrameRead ReadFrame(const NextEvent& next, std::vector<input_event>& events) {
    input_event event{};
    int status = next(LIBEVDEV_READ_FLAG_NORMAL, event);
    while (status == LIBEVDEV_READ_STATUS_SUCCESS) {
        events.push_back(event);
        if (EndsFrame(events)) {
            return FrameRead::Frame;
        }
        status = next(LIBEVDEV_READ_FLAG_NORMAL, event);
    }
    if (status == LIBEVDEV_READ_STATUS_SYNC) {
        events.push_back(event);
        // Once the list is done, the events after it follow as usual.
        return NodeGone(TakeSyncEvents(next, events)) ? FrameRead::Gone : FrameRead::Frame;
    }
    return NodeGone(status) ? FrameRead::Gone : FrameRead::Empty;
}

}  // namespace vhidflt
