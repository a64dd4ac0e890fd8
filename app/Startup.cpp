/*
 * Runs the start-up steps that need no window kit: the driver check and the release of the virtual
 * device's inputs, then the change into the program directory.
 */
#include "app/Startup.h"

#include <unistd.h>

#include <pugixml.hpp>

#include "app/DriverInstall.h"
#include "engine/VHidev.h"
#include "platform/Trace.h"

void PrepareDevices() {
    InstallDrivers();
    VHidev::Instance().ReleaseAll();
}

bool EnterProgramDirectory(const std::wstring& directory) {
    if (::chdir(pugi::as_utf8(directory).c_str()) != 0) {
        platform::Trace("start-up: cannot enter the program directory %s\n",
                        pugi::as_utf8(directory).c_str());
        return false;
    }
    return true;
}
