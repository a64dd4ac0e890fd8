#include "app/Startup.h"

#include <unistd.h>

#include <pugixml.hpp>

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/DriverInstall.h"
#include "engine/VHidev.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"
#include "platform/DataFolder.h"
#include "platform/Trace.h"

namespace {

std::vector<std::wstring> DataFileNames() {
    return {MacroLibrary::kFileName, KeyRecordTable::kFileName, SideFileFormat::kFileName,
            EffectFileFormat::kFileName};
}

void SaveTablesThrough(platform::IFileSaver& saver) {
    MacroLibrary::Instance().SaveThrough(saver);
    KeyRecordTable::Instance().SaveThrough(saver);
    SideLightTable::Instance().saveThrough(saver);
    LedEffectTable::Instance().saveThrough(saver);
}

}  // namespace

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

std::wstring PrepareDataFolder(const std::wstring& programDirectory) {
    const std::wstring folder = platform::DataFolder();
    if (folder.empty()) {
        platform::Trace("start-up: no home folder; the settings are not kept\n");
        return folder;
    }
    std::error_code error;
    const bool fresh = !std::filesystem::exists(pugi::as_utf8(folder), error) && !error;
    if (platform::MakePrivateFolder(folder) && fresh) {
        for (const std::wstring& name :
             platform::CopyMissingFiles(programDirectory, folder, DataFileNames())) {
            platform::Trace("start-up: %s copied from the program directory\n",
                            pugi::as_utf8(name).c_str());
        }
    }
    return folder;
}

void LoadDataFiles(const std::wstring& directory) {
    // Without a folder the tables keep their defaults and save nowhere.
    if (directory.empty()) {
        return;
    }
    const std::wstring prefix = directory + L"/";
    MacroLibrary::Instance().Load(prefix + MacroLibrary::kFileName);
    KeyRecordTable::Instance().Load(prefix + KeyRecordTable::kFileName);
    SideLightTable::Instance().load(prefix + SideFileFormat::kFileName);
    LedEffectTable::Instance().load(prefix + EffectFileFormat::kFileName);
}

void ReloadDataFiles(const std::wstring& directory) {
    const std::wstring prefix = directory + L"/";
    MacroLibrary::Instance().Reset();
    MacroLibrary::Instance().Load(prefix + MacroLibrary::kFileName);
    KeyRecordTable::Instance().Reload(prefix + KeyRecordTable::kFileName);
    SideLightTable::Instance().reload(prefix + SideFileFormat::kFileName);
    LedEffectTable::Instance().reload(prefix + EffectFileFormat::kFileName);
}

BackgroundDataSaves::BackgroundDataSaves() {
    SaveTablesThrough(saver_);
}

BackgroundDataSaves::~BackgroundDataSaves() {
    SaveTablesThrough(platform::ImmediateFileSaver::Instance());
}
