// vhidflt: the filter driver daemon. Filters the keyboard that config.xml names and serves
// the filter socket $VHID_ROOT/vhidflt (root and the group "vhid" only). Runs until SIGTERM,
// SIGINT or SIGHUP; one per machine ($VHID_ROOT/vhidflt.pid). Needs root.
//
//   vhidflt [--config PATH] [--group NAME]
//
// The configuration defaults to the program directory's, two folders above the daemon's.
#include <grp.h>

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "app/AppConfig.h"
#include "driver/core/DaemonLife.h"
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
    drivercore::DaemonLife life("vhidflt");
    if (life.refusal()) {
        return *life.refusal();
    }
    const vhidflt::KeyboardIdentity keyboard{static_cast<uint16_t>(config.vid),
                                             static_cast<uint16_t>(config.pid)};
    vhidflt::FilterDaemon daemon(life.loop(), keyboard, Access(options.group));
    if (!life.loop().ok() || !daemon.Start(life.root() + "/" + filterproto::kSocketName)) {
        return 1;
    }
    life.RunUntilStopped();
    daemon.Stop();
    return 0;
}
