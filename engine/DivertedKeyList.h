#pragma once

#include <array>
#include <cstdint>

#include "keymap/KeyRecordList.h"

// The list of keys the filter driver diverts to the program: one 4-byte key record per record
// of the table, in table order, as many as fit in 1024 bytes; the rest is zero.
using DivertedKeyList = std::array<uint8_t, 1024>;

DivertedKeyList BuildDivertedKeyList(const KeyRecordList& records);
