#include "app/Startup.h"

#include <unistd.h>

#include <pugixml.hpp>

#include "app/DriverInstall.h"
#include "engine/VHidev.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"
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

void LoadDataFiles(const std::wstring& directory) {
    const std::wstring prefix = directory + L"/";
    MacroLibrary::Instance().Load(prefix + L"macro.xml");
    KeyRecordTable::Instance().Load(prefix + L"record.xml");
    SideLightTable::Instance().load(prefix + L"sidemodel.xml");
    LedEffectTable::Instance().load(prefix + L"ledeffect.xml");
}

void ReloadDataFiles(const std::wstring& directory) {
    const std::wstring prefix = directory + L"/";
    MacroLibrary::Instance().Reset();
    MacroLibrary::Instance().Load(prefix + L"macro.xml");
    KeyRecordTable::Instance().Reload(prefix + L"record.xml");
    SideLightTable::Instance().reload(prefix + L"sidemodel.xml");
    LedEffectTable::Instance().reload(prefix + L"ledeffect.xml");
}
