#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "keymap/KeyRecordList.h"
#include "platform/FileSaver.h"

// The records of the re-assigned keys, stored in "record.xml". Only the user-interface thread
// changes the table; any thread may take Records() at any time and walk it without a lock.
class KeyRecordTable {
public:
    static constexpr const wchar_t* kFileName = L"record.xml";

    // The process-wide table, created empty on first use and never destroyed.
    static KeyRecordTable& Instance();
    // The table file in the user's data folder.
    static std::wstring DefaultPath();

    KeyRecordTable();
    KeyRecordTable(const KeyRecordTable&) = delete;
    KeyRecordTable& operator=(const KeyRecordTable&) = delete;

    // Remembers the path even when loading fails, so the next Save() creates the file there.
    // A missing or malformed file gives false and keeps the records (a malformed or unreadable
    // one is moved aside first). Values outside the dialog's ranges are brought into them.
    bool Load(const std::wstring& path);
    // With a saver that writes later, true once it holds the bytes.
    bool Save() const;
    // What Load() and Save() read and write, without the file: the records of a parsed file,
    // and the document a save writes.
    void LoadDocument(const pugi::xml_document& document);
    void WriteDocument(pugi::xml_document& document) const;
    // Saves from now on go to `saver` (at first, written at once on the caller's thread).
    void SaveThrough(platform::IFileSaver& saver) { saver_ = &saver; }
    // Load() from an empty table: a missing or malformed file leaves no record behind.
    bool Reload(const std::wstring& path);

    // Replaces the first record of the same code in place without saving; appends any other
    // record and saves.
    void AddOrReplace(const KeyRecord& record);
    // Removes the first record of the code without saving; false when there is none.
    bool RemoveByCode(uint32_t code);
    // Removes every record and saves; the result of the save.
    bool ClearAll();

    // The records in order of creation, safe to walk from any thread.
    KeyRecordList Records() const;
    const std::wstring& Path() const { return path_; }

private:
    std::vector<KeyRecord> CopyRecords() const;
    // Hands the new list to readers; the list they already hold stays as it was.
    void Publish(std::vector<KeyRecord> records);

    std::wstring path_;
    platform::IFileSaver* saver_ = &platform::ImmediateFileSaver::Instance();
    // Guards only the exchange of the pointer, never a walk: readers copy it and let go.
    mutable std::mutex recordsMutex_;
    KeyRecordList::Storage records_;
};
