// vhidev: the virtual HID device daemon. Runs until SIGTERM, SIGINT or SIGHUP; one per
// machine ($VHID_ROOT/vhidev.pid). Needs /dev/uhid (root).
#include "driver/core/DaemonLife.h"
#include "driver/core/DaemonProcess.h"
#include "driver/vhidev/VirtualHidDaemon.h"

int main() {
    drivercore::DaemonLife life("vhidev");
    if (life.refusal()) {
        return *life.refusal();
    }
    drivercore::RunAtRealTimePriority("vhidev");
    vhidev::VirtualHidDaemon daemon(life.loop());
    if (!life.loop().ok() || !daemon.Start()) {
        return 1;
    }
    life.RunUntilStopped();
    daemon.Stop();
    return 0;
}
