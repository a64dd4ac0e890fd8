/*
 * Packs key records into the fixed filter list, four bytes each, as diverted FilterKeyRecords.
 * Records past the list's capacity are dropped, and unused slots stay zero.
 */
#include "engine/DivertedKeyList.h"

#include "platform/FilterProtocol.h"

DivertedKeyList BuildDivertedKeyList(const KeyRecordList& records) {
    DivertedKeyList list{};
    constexpr std::size_t kSlots = list.size() / 4;
    const std::size_t count = std::min(records.size(), kSlots);
    for (std::size_t i = 0; i < count; ++i) {
        // For example, code 0x0C00E9 gives usage 0x00E9 and page 0x0C.
        const uint32_t code = records[i].code;
        // The whole 16-bit usage: consumer keys above 0xFF are diverted as themselves.
        const FilterKeyRecord entry{static_cast<uint16_t>(code & 0xFFFF),
                                    static_cast<uint8_t>((code >> 16) & 0xFF),
                                    FilterKeyRecord::kDivertedFlags};
        entry.Encode(list.data() + 4 * i);
    }
    return list;
}
