#include "driver/vhidflt/EventDrain.h"

#include <libevdev/libevdev.h>

#include <cerrno>

namespace vhidflt {
namespace {

bool EndsFrame(const std::vector<input_event>& events) {
    return events.back().type == EV_SYN && events.back().code == SYN_REPORT;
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

}  // namespace

bool DrainEvents(const NextEvent& next, std::vector<input_event>& events) {
    input_event event{};
    for (;;) {
        int status = next(LIBEVDEV_READ_FLAG_NORMAL, event);
        if (status == LIBEVDEV_READ_STATUS_SUCCESS || status == LIBEVDEV_READ_STATUS_SYNC) {
            events.push_back(event);
        }
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            status = TakeSyncEvents(next, events);
            if (status == -EAGAIN) {
                continue;  // the list is done; the events after it follow as usual
            }
        }
        if (status == -EAGAIN || status == -EINTR) {
            return true;  // all there is; a hang-up shows at the next poll
        }
        if (status < 0) {
            return false;
        }
    }
}

}  // namespace vhidflt
