// vhidev: the virtual HID device daemon. Runs until SIGTERM, SIGINT or SIGHUP; one per
// machine ($VHID_ROOT/vhidev.pid). Needs /dev/uhid (root).
#include <poll.h>

#include <cstdio>

#include "driver/core/DaemonProcess.h"
#include "driver/core/EventLoop.h"
#include "driver/vhidev/VirtualHidDaemon.h"
#include "platform/Trace.h"

int main() {
    const std::string root = drivercore::VhidRoot();
    const platform::UniqueFd signals = drivercore::StopSignals();
    if (!drivercore::MakeVhidRoot(root) || !signals.valid()) {
        platform::Trace("vhidev: cannot use %s\n", root.c_str());
        return 1;
    }
    const platform::UniqueFd pidFile =
        drivercore::ClaimPidFile(drivercore::PidFilePath(root, "vhidev"));
    if (!pidFile.valid()) {
        platform::Trace("vhidev: already running\n");
        return 0;
    }
    drivercore::RunAtRealTimePriority("vhidev");
    drivercore::EventLoop loop;
    vhidev::VirtualHidDaemon daemon(loop);
    if (!loop.ok() || !daemon.Start()) {
        return 1;
    }
    loop.Watch(signals.get(), POLLIN, [&loop](short) { loop.Quit(); });
    loop.Run();
    daemon.Stop();
    return 0;
}
