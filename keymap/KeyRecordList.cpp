#include "keymap/KeyRecordList.h"

#include <utility>

// The default list shares a new empty vector, so it is never null.
KeyRecordList::KeyRecordList() : records_(std::make_shared<const std::vector<KeyRecord>>()) {}

KeyRecordList::KeyRecordList(Storage records) : records_(std::move(records)) {}
