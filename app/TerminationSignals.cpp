/*
 * Turns termination signals into bytes on a non-blocking pipe, so the handler does no more than
 * one write and the event loop reads them later.
 */
#include "app/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

int gWriteFd = -1;

// errno is saved because write() may change it under the interrupted code; on a full pipe the byte
// is dropped, and the bytes already waiting still mark a signal.
void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gWriteFd, &byte, 1);
    errno = saved;
}

}  // namespace

// Repeated calls return the same read end; a failed pipe2 leaves readFd at -1, so the next call
// tries again.
int InstallTerminationSignals() {
    static int readFd = -1;
    if (readFd >= 0) {
        return readFd;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    readFd = fds[0];
    gWriteFd = fds[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    return readFd;
}

bool DrainTerminationSignals(int readFd) {
    bool any = false;
    char buffer[16];
    // The read end is non-blocking, so the loop stops once the pipe is empty instead of waiting.
    while (::read(readFd, buffer, sizeof buffer) > 0) {
        any = true;
    }
    return any;
}
