#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The driver daemons of the program directory, started in a private $VHID_ROOT and stopped
// (SIGTERM) when the object goes.
namespace guest {

class Daemons {
public:
    Daemons();
    ~Daemons();
    Daemons(const Daemons&) = delete;
    Daemons& operator=(const Daemons&) = delete;

    // Each returns once the daemon serves: the virtual device is listed, the filter socket
    // is there. False when that does not happen in time.
    bool StartVhidev();
    bool StartVhidflt(const std::vector<std::string>& arguments = {});
    void Kill(const std::string& daemon, int signal);
    // The pid of a running daemon, -1 when it is not running.
    pid_t Pid(const std::string& daemon) const;

    const std::string& root() const { return root_; }
    std::string filterSocket() const { return root_ + "/vhidflt"; }

private:
    std::string root_;
    std::vector<std::pair<std::string, pid_t>> running_;
};

std::string ConfigPath();  // the program directory's config.xml

}  // namespace guest
