/*
 * The constructor makes the folder, blocks the stop signals and then claims the pid file, in that
 * order, because the pid file lives inside the folder. Failure is recorded in refusal_ rather than
 * thrown. RunUntilStopped watches the signalfd and quits the loop at the first stop signal.
 */
#include "driver/core/DaemonLife.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "driver/core/DaemonProcess.h"
#include "platform/Trace.h"

namespace drivercore {

DaemonLife::DaemonLife(const char* name) : root_(VhidRoot()), signals_(StopSignals()) {
    if (!MakeVhidRoot(root_) || !signals_.valid()) {
        platform::Trace("%s: cannot use %s\n", name, root_.c_str());
        refusal_ = 1;
        return;
    }
    pidFile_ = ClaimPidFile(PidFilePath(root_, name));
    if (!pidFile_.valid()) {
        platform::Trace("%s: already running\n", name);
        refusal_ = 0;
    }
}

void DaemonLife::RunUntilStopped() {
    loop_.Watch(signals_.get(), POLLIN, [this](short) {
        // Taken, so that it is not left pending for whatever unblocks the signals later.
        signalfd_siginfo info{};
        [[maybe_unused]] const ssize_t got = ::read(signals_.get(), &info, sizeof info);
        loop_.Quit();
    });
    loop_.Run();
}

}  // namespace drivercore
