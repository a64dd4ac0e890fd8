// vhidflt: the filter driver daemon. Filters the keyboard its command line names (else the
// one the program ships configured for) and serves the filter socket $VHID_ROOT/vhidflt (root
// and the group "vhid" only). Runs until SIGTERM, SIGINT or SIGHUP; one per machine
// ($VHID_ROOT/vhidflt.pid). Needs root.
//
//   vhidflt [--keyboard VID:PID] [--group NAME]
#include <grp.h>
#include <poll.h>

#include <string>
#include <vector>

#include "driver/core/DaemonProcess.h"
#include "driver/vhidflt/FilterDaemon.h"
#include "driver/vhidflt/FilterOptions.h"
#include "platform/FilterProtocol.h"
#include "platform/Trace.h"

namespace {

// The group may be missing (the package not set up yet): then only root gets in.
drivercore::SocketAccess Access(const std::string& groupName) {
    drivercore::SocketAccess access;
    if (const group* entry = ::getgrnam(groupName.c_str())) {
        access.group = entry->gr_gid;
    } else {
        platform::Trace("vhidflt: no group %s; the filter socket is root's only\n",
                        groupName.c_str());
    }
    return access;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options =
        vhidflt::ParseFilterOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        platform::Trace("usage: vhidflt [--keyboard VID:PID] [--group NAME]\n");
        return 2;
    }
    const std::string root = drivercore::VhidRoot();
    const platform::UniqueFd signals = drivercore::StopSignals();
    if (!drivercore::MakeVhidRoot(root) || !signals.valid()) {
        platform::Trace("vhidflt: cannot use %s\n", root.c_str());
        return 1;
    }
    const platform::UniqueFd pidFile =
        drivercore::ClaimPidFile(drivercore::PidFilePath(root, "vhidflt"));
    if (!pidFile.valid()) {
        platform::Trace("vhidflt: already running\n");
        return 0;
    }
    drivercore::EventLoop loop;
    vhidflt::FilterDaemon daemon(loop, options->keyboard, Access(options->group));
    if (!loop.ok() || !daemon.Start(root + "/" + filterproto::kSocketName)) {
        return 1;
    }
    loop.Watch(signals.get(), POLLIN, [&loop](short) { loop.Quit(); });
    loop.Run();
    daemon.Stop();
    return 0;
}
