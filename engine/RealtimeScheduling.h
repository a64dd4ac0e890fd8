#pragma once

// Lets the calling thread run at the lowest real-time priority (SCHED_FIFO), so that a
// macro's steps keep their timing beside busy ordinary threads. The system grants it to a
// process with CAP_SYS_NICE or a real-time priority limit (RLIMIT_RTPRIO, as limits.conf or a
// service's LimitRTPRIO= give); the soft limit is raised to the hard one first. Refused, the
// thread goes on as an ordinary one: the first refusal in the process is traced, no later
// one. Asks once per thread; later calls answer the first result. True when granted.
bool EnsureRealtimeScheduling();

// Lets the calling thread's timed waits end when they are due: an ordinary thread's may end
// up to 50 us late (the system's default timer slack, which lets it batch wake-ups).
void TightenTimerSlack();
