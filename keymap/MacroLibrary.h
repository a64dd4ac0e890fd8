#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "keymap/MacroGroup.h"
#include "platform/FileSaver.h"

// The user's macros and the remembered choices of the key function dialog, stored in
// "macro.xml". Used on the user-interface thread only; playback works on the copies kept in
// the key records.
class MacroLibrary {
public:
    static constexpr const wchar_t* kFileName = L"macro.xml";

    // The process-wide library, created with defaults on first use and never destroyed.
    static MacroLibrary& Instance();
    // The library file in the user's data folder.
    static std::wstring DefaultPath();

    // Every field but the path and the saver back to its default, in memory only.
    void Reset();
    // Remembers the path even when loading fails, so the next Save() creates the file there.
    // A missing or malformed file gives false and keeps groups and selection (a malformed or
    // unreadable one is moved aside first). Values outside the dialog's ranges are brought
    // into them.
    bool Load(const std::wstring& path);
    // With a saver that writes later, true once it holds the bytes.
    bool Save() const;
    // What Load() and Save() read and write, without the file: the groups and settings of a
    // parsed file, and the document a save writes.
    void LoadDocument(const pugi::xml_document& document);
    void WriteDocument(pugi::xml_document& document) const;
    // Saves from now on go to `saver` (at first, written at once on the caller's thread).
    void SaveThrough(platform::IFileSaver& saver) { saver_ = &saver; }

    // Appends an empty group named "Group <n>" with the first free n from the group count
    // upwards, and saves.
    void AddGroup();
    // Appends `groups` after the existing ones and saves; a name that is taken gets the first
    // free suffix " (2)", " (3)" and so on. The result of the save.
    bool AppendGroups(std::vector<MacroGroup> groups);
    bool HasGroupNamed(const std::wstring& name) const;
    // False, writing nothing, for an index out of range.
    bool RemoveGroup(int32_t index);
    // False, writing nothing, for an index out of range or an unchanged name.
    bool RenameGroup(int32_t index, const std::wstring& name);
    // A negative index means the selected `group`; null when out of range.
    MacroGroup* GetGroup(int32_t index);
    const MacroGroup* GetGroup(int32_t index) const;
    int32_t GroupCount() const;

    const std::wstring& Path() const { return path_; }

    // The dialog's selection. All but playValue and recording are stored in the file.
    int32_t type = 0;       // 0 macro, 1 single key, 2 media key, 3 function key
    int32_t repeat = 1;     // repeat count for a macro
    int32_t delay = 10;     // fixed delay in milliseconds, used while mode is 1
    int32_t mode = 0;       // recording delays: 0 as recorded, 1 fixed, 2 none
    int32_t media = 0;      // index into the configuration's media keys
    int32_t function = 0;   // index into the configuration's key combinations
    int32_t skcode = 0;     // key code chosen on the single key page
    int32_t group = 0;      // index of the selected group
    int32_t playValue = 0;  // play mode of the selected play entry
    int32_t play = 0;       // index of the selected play entry
    int32_t recording = 0;  // non-zero while the record switch is on

private:
    // The settings the dialog offers, as it offers them: a file of an older or another version
    // may hold any number (keymap/MacroLimits.h). The indices into lists are checked where the
    // lists are known.
    void KeepSettingsInRange();

    std::wstring path_;
    platform::IFileSaver* saver_ = &platform::ImmediateFileSaver::Instance();
    std::vector<MacroGroup> groups_;
};
