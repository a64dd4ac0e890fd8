/*
 * Asks, once per thread, for SCHED_FIFO at its lowest priority after lifting the soft
 * RLIMIT_RTPRIO to the hard limit, and separately sets the timer slack.
 */
#include "engine/RealtimeScheduling.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/Trace.h"

namespace {

int LowestRealtimePriority() {
    return sched_get_priority_min(SCHED_FIFO);
}

// An unprivileged process may raise its soft limit up to the hard one.
void RaiseRealtimePriorityLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_RTPRIO, &limit);
    }
}

bool AskForRealtime() {
    RaiseRealtimePriorityLimit();
    sched_param param{};
    param.sched_priority = LowestRealtimePriority();
    const int error = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
    if (error == 0) {
        return true;
    }
    // Shared by all threads, so refusals on several threads still trace once: exchange returns
    // true to every caller after the first.
    static std::atomic<bool> traced{false};
    if (!traced.exchange(true)) {
        platform::Trace(
            "macro player: no real-time scheduling (%s); steps are timed as an ordinary "
            "thread's\n",
            std::strerror(error));
    }
    return false;
}

}  // namespace

bool EnsureRealtimeScheduling() {
    // The thread_local initialiser runs AskForRealtime once per thread; each later call returns
    // that stored result.
    thread_local const bool granted = AskForRealtime();
    return granted;
}

void TightenTimerSlack() {
    // One nanosecond: zero would mean the process's default again.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}
