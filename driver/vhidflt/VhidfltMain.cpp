// vhidflt: the filter driver daemon. Filters the keyboard that config.xml names and serves
// the filter socket $VHID_ROOT/vhidflt (root and the group "vhid" only). Runs until SIGTERM,
// SIGINT or SIGHUP; one per machine ($VHID_ROOT/vhidflt.pid). Needs root.
//
//   vhidflt [--config PATH] [--group NAME]
//
// The configuration defaults to the program directory's, two folders above the daemon's.
#include <grp.h>
#include <poll.h>

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "config/AppConfig.h"
#include "driver/core/DaemonProcess.h"
#include "driver/vhidflt/FilterDaemon.h"
#include "platform/FilterProtocol.h"
#include "platform/ProgramDir.h"
#include "platform/Trace.h"

namespace {

struct Options {
    std::string config;
    std::string group = "vhid";
};

bool ParseOptions(int argc, char** argv, Options& options) {
    options.config = pugi::as_utf8(platform::ProgramDirectory()) + "/../../config.xml";
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--config") == 0 && hasValue) {
            options.config = argv[++i];
        } else if (std::strcmp(argv[i], "--group") == 0 && hasValue) {
            options.group = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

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
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        platform::Trace("usage: vhidflt [--config PATH] [--group NAME]\n");
        return 2;
    }
    AppConfig config;
    config.load(pugi::as_wide(options.config));
    if (config.vid <= 0) {
        platform::Trace("vhidflt: no keyboard named in %s\n", options.config.c_str());
        return 1;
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
    const vhidflt::KeyboardIdentity keyboard{static_cast<uint16_t>(config.vid),
                                             static_cast<uint16_t>(config.pid)};
    vhidflt::FilterDaemon daemon(loop, keyboard, Access(options.group));
    if (!loop.ok() || !daemon.Start(root + "/" + filterproto::kSocketName)) {
        return 1;
    }
    loop.Watch(signals.get(), POLLIN, [&loop](short) { loop.Quit(); });
    loop.Run();
    daemon.Stop();
    return 0;
}
