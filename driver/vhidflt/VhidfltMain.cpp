// vhidflt: the filter driver daemon. Filters the keyboard its command line names (else the
// one the program ships configured for) and serves the filter socket $VHID_ROOT/vhidflt (root
// and the group "vhid" only). Runs until SIGTERM, SIGINT or SIGHUP; one per machine
// ($VHID_ROOT/vhidflt.pid). Needs root.
//
//   vhidflt [--keyboard VID:PID] [--group NAME]
#include <grp.h>

#include <string>
#include <vector>

#include "driver/core/DaemonLife.h"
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
    drivercore::DaemonLife life("vhidflt");
    if (life.refusal()) {
        return *life.refusal();
    }
    vhidflt::FilterDaemon daemon(life.loop(), options->keyboard, Access(options->group));
    if (!life.loop().ok() || !daemon.Start(life.root() + "/" + filterproto::kSocketName)) {
        return 1;
    }
    life.RunUntilStopped();
    daemon.Stop();
    return 0;
}
