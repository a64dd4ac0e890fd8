#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "keymap/KeyRecord.h"

// An immutable view of the key record table as it was at one moment. The table never changes
// a list it has handed out: each change builds a new list, so a reader on another thread sees
// either the old or the new records, never a half-changed table, and keeps its list alive for
// as long as it holds this object.
class KeyRecordList {
public:
    using Storage = std::shared_ptr<const std::vector<KeyRecord>>;

    KeyRecordList();
    // `records` must not be null.
    explicit KeyRecordList(Storage records);

    std::vector<KeyRecord>::const_iterator begin() const { return records_->begin(); }
    std::vector<KeyRecord>::const_iterator end() const { return records_->end(); }
    std::size_t size() const { return records_->size(); }
    bool empty() const { return records_->empty(); }
    const KeyRecord& operator[](std::size_t index) const { return (*records_)[index]; }

private:
    Storage records_;
};
