#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "keymap/KeyRecordTable.h"

namespace {

constexpr uint32_t kCodes = 8;
constexpr int kMinChanges = 3000;
constexpr int kMinWalks = 1000;

// Every field of the record, its steps included, is derived from `version`, so a record seen
// half-written (one field from one change, another from the next) fails IsWhole().
KeyRecord Versioned(uint32_t code, int32_t version) {
    const std::wstring text = L"v" + std::to_wstring(version);
    KeyRecord record{code, version, version, version, text, text, {}};
    for (int32_t i = 0; i <= version % 5; ++i) {
        record.AppendStep(code, static_cast<uint32_t>(version), static_cast<uint32_t>(i), text);
    }
    return record;
}

bool IsWhole(const KeyRecord& record) {
    return record == Versioned(record.code, record.play);
}

// Replaces, appends and removes records, as the user-interface thread does, until the walker
// has had its share of walks. The table has no path, so the saves that appends make fail at
// once and touch no file.
void ChangeRecords(KeyRecordTable& table, const std::atomic<int>& walks) {
    for (int change = 1; change <= kMinChanges || walks < kMinWalks; ++change) {
        const uint32_t code = 0x70000 + static_cast<uint32_t>(change) % kCodes;
        if (change % 3 == 0) {
            table.RemoveByCode(code);
        } else {
            table.AddOrReplace(Versioned(code, change));
        }
    }
}

TEST(KeyRecordConcurrencyTest, WalkSeesOnlyWholeRecordsAndWholeTables) {
    KeyRecordTable table;
    std::atomic<bool> done{false};
    std::atomic<int> walks{0};
    std::thread writer([&] {
        ChangeRecords(table, walks);
        done = true;
    });
    int torn = 0;
    bool duplicate = false;
    while (!done || walks == 0) {
        uint32_t seen = 0;
        for (const KeyRecord& record : table.Records()) {
            torn += IsWhole(record) ? 0 : 1;
            const uint32_t bit = 1u << (record.code - 0x70000);
            duplicate = duplicate || (seen & bit) != 0;
            seen |= bit;
        }
        ++walks;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_FALSE(duplicate);
    EXPECT_GE(walks, kMinWalks);
    for (const KeyRecord& record : table.Records()) {
        EXPECT_TRUE(IsWhole(record));
    }
}

}  // namespace
