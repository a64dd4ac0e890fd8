/*
 * Keeps the key records, loads them from "record.xml" and saves them with hex key codes, and
 * publishes each change as a new immutable list. Every change copies the current list
 * (CopyRecords), edits the copy and swaps it in under recordsMutex_ (Publish). A reader holding
 * the old list therefore keeps it unchanged. Load binds path_, and Save writes the current
 * snapshot through saver_ to that path.
 */
#include "keymap/KeyRecordTable.h"

#include <algorithm>
#include <utility>

#include "keymap/DataXml.h"
#include "keymap/MacroLimits.h"
#include "platform/DataFolder.h"
#include "platform/NumberText.h"

namespace {

// Key codes and step codes in this file are hex.
constexpr int kCodeBase = 16;

void AppendRecordElement(pugi::xml_node parent, const KeyRecord& record) {
    pugi::xml_node element = parent.append_child("record");
    element.append_attribute("code").set_value(platform::FormatHex(record.code).c_str());
    element.append_attribute("play").set_value(record.play);
    element.append_attribute("type").set_value(record.type);
    element.append_attribute("repeat").set_value(record.repeat);
    element.append_attribute("name").set_value(pugi::as_utf8(record.name).c_str());
    element.append_attribute("group").set_value(pugi::as_utf8(record.group).c_str());
    keymap::AppendStepElements(element, record.steps, kCodeBase);
}

// Missing attributes read as 0 or empty before the clamping below.
KeyRecord ReadRecordElement(pugi::xml_node element) {
    KeyRecord record;
    record.code = keymap::ReadUnsigned(element.attribute("code"), kCodeBase);
    // An older or hand-edited file may hold what the dialog never makes: brought into range.
    record.play = keymap::KnownPlayMode(platform::ParseSigned(element.attribute("play").value()));
    // Read unsigned and cast, so a negative written value and any out-of-range kind become the
    // first kind.
    record.type =
        keymap::KnownOrFirst(static_cast<int32_t>(keymap::ReadUnsigned(element.attribute("type"))),
                             keymap::kLastFunctionKind);
    record.repeat = keymap::ClampRepeat(
        static_cast<int32_t>(keymap::ReadUnsigned(element.attribute("repeat"))));
    record.name = keymap::ReadText(element.attribute("name"));
    record.group = keymap::ReadText(element.attribute("group"));
    // Every child element of the record is read as a step, whatever its tag.
    record.steps = keymap::ReadStepElements(element, kCodeBase);
    return record;
}

}  // namespace

KeyRecordTable& KeyRecordTable::Instance() {
    static auto* table = new KeyRecordTable;
    return *table;
}

std::wstring KeyRecordTable::DefaultPath() {
    return platform::DataFilePath(kFileName);
}

KeyRecordTable::KeyRecordTable() : records_(std::make_shared<const std::vector<KeyRecord>>()) {}

bool KeyRecordTable::Load(const std::wstring& path) {
    pugi::xml_document document;
    // On failure path_ has already changed, but the records have not.
    if (!keymap::LoadDataFile(path, path_, document)) {
        return false;
    }
    LoadDocument(document);
    return true;
}

void KeyRecordTable::LoadDocument(const pugi::xml_document& document) {
    std::vector<KeyRecord> records;
    // Every top-level element is a record, whatever its tag.
    keymap::ForEachElement(document, [&records](pugi::xml_node element) {
        records.push_back(ReadRecordElement(element));
    });
    Publish(std::move(records));
}

void KeyRecordTable::WriteDocument(pugi::xml_document& document) const {
    // One snapshot is taken, so a concurrent Publish cannot change what is written.
    for (const KeyRecord& record : Records()) {
        AppendRecordElement(document, record);
    }
}

bool KeyRecordTable::Reload(const std::wstring& path) {
    // Emptied first, so a failed load leaves an empty table instead of the old records.
    Publish({});
    return Load(path);
}

bool KeyRecordTable::Save() const {
    pugi::xml_document document;
    WriteDocument(document);
    return keymap::SaveDataFile(document, path_, *saver_);
}

void KeyRecordTable::AddOrReplace(const KeyRecord& record) {
    // Works on a copy; readers see nothing until Publish.
    std::vector<KeyRecord> records = CopyRecords();
    auto same = std::find_if(records.begin(), records.end(),
                             [&record](const KeyRecord& r) { return r.code == record.code; });
    const bool replaced = same != records.end();
    if (replaced) {
        *same = record;
    } else {
        records.push_back(record);
    }
    Publish(std::move(records));
    if (!replaced) {
        Save();
    }
}

bool KeyRecordTable::RemoveByCode(uint32_t code) {
    std::vector<KeyRecord> records = CopyRecords();
    auto same = std::find_if(records.begin(), records.end(),
                             [code](const KeyRecord& r) { return r.code == code; });
    if (same == records.end()) {
        return false;
    }
    records.erase(same);
    Publish(std::move(records));
    return true;
}

bool KeyRecordTable::ClearAll() {
    // Published before the save, so the table is empty even when the save fails.
    Publish({});
    return Save();
}

KeyRecordList KeyRecordTable::Records() const {
    // The lock covers only the copy of the pointer; callers walk the result without it.
    std::lock_guard lock(recordsMutex_);
    return KeyRecordList(records_);
}

std::vector<KeyRecord> KeyRecordTable::CopyRecords() const {
    const KeyRecordList current = Records();
    return {current.begin(), current.end()};
}

void KeyRecordTable::Publish(std::vector<KeyRecord> records) {
    // The new vector is built outside the lock to keep the critical section short.
    KeyRecordList::Storage next =
        std::make_shared<const std::vector<KeyRecord>>(std::move(records));
    {
        std::lock_guard lock(recordsMutex_);
        records_.swap(next);
    }
    // `next` now holds the old list; a reader still walking it keeps it alive.
}
