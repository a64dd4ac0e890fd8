/*
 * Finds the user's data folder and makes it. On the run that first makes it, it copies in whatever
 * data files are still in the program directory.
 */
#include "profiles/DataFolderStart.h"

#include <pugixml.hpp>

#include <filesystem>
#include <system_error>

#include "platform/DataFolder.h"
#include "platform/Trace.h"
#include "profiles/DataFiles.h"

std::wstring PrepareDataFolder(const std::wstring& programDirectory) {
    const std::wstring folder = platform::DataFolder();
    if (folder.empty()) {
        platform::Trace("start-up: no home folder; the settings are not kept\n");
        return folder;
    }
    std::error_code error;
    // The folder counts as fresh only when it was surely missing. An error while checking means no
    // copy.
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
