/*
 * Tests the in-memory editing of KeyRecordTable and which edits reach the file. AddOrReplace saves
 * only when it appends a new code, ClearAll saves, and replacing in place or RemoveByCode does not
 * save. The fixture deletes the file after its own setup appends, so Exists then tells whether a
 * later call wrote. Records returns a list that later edits leave unchanged.
 */
#include "keymap/KeyRecordTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/TempFolder.h"

namespace {

using fakes::Exists;
using fakes::ReadText;
using fakes::WriteText;

KeyRecord MakeRecord(uint32_t code, int32_t play, const std::wstring& group) {
    KeyRecord record{code, 0, play, 1, L"key " + std::to_wstring(code), group, {}};
    record.AppendStep(0x70004, 1, 11, L"A");
    record.AppendStep(0x70004, 0, 10, L"A");
    return record;
}

std::vector<uint32_t> Codes(const KeyRecordTable& table) {
    std::vector<uint32_t> codes;
    for (const KeyRecord& record : table.Records()) {
        codes.push_back(record.code);
    }
    return codes;
}

// A table bound to a file that does not exist yet, so every write shows as the file appearing.
class KeyRecordTableTest : public fakes::TempFolderTest {
protected:
    void SetUp() override {
        fakes::TempFolderTest::SetUp();
        path_ = PathOf("record.xml");
        // The file does not exist yet, so Load reports false, yet it keeps the path for later
        // saves.
        EXPECT_FALSE(table_.Load(path_));
    }

    void AddWithoutFile(const std::vector<uint32_t>& codes) {
        for (uint32_t code : codes) {
            table_.AddOrReplace(MakeRecord(code, 2, L"g"));
        }
        // The appends above each saved; deleting the file lets a later Exists check reveal only
        // writes made after this point.
        std::filesystem::remove(path_);
    }

    KeyRecordTable table_;
    std::wstring path_;
};

TEST_F(KeyRecordTableTest, AppendsNewCodesAndSaves) {
    table_.AddOrReplace(MakeRecord(0x70004, 2, L"first"));
    EXPECT_TRUE(Exists(path_));
    table_.AddOrReplace(MakeRecord(0x70005, 2, L"second"));
    EXPECT_EQ(Codes(table_), (std::vector<uint32_t>{0x70004, 0x70005}));
    EXPECT_EQ(table_.Records()[1].group, L"second");
}

TEST_F(KeyRecordTableTest, ReplacesInPlaceWithoutSaving) {
    AddWithoutFile({0x70004, 0x70005, 0x70006});
    KeyRecord replacement{0x70005, 3, 4, 9, L"new name", L"new group", {}};
    replacement.AppendStep(0xC00E9, 1, 0, L"Volume Up");
    // A replacement keeps the index of the record it replaces, index 1 here, and writes nothing.
    table_.AddOrReplace(replacement);
    EXPECT_FALSE(Exists(path_));
    EXPECT_EQ(Codes(table_), (std::vector<uint32_t>{0x70004, 0x70005, 0x70006}));
    EXPECT_EQ(table_.Records()[1], replacement);
    EXPECT_EQ(table_.Records()[0], MakeRecord(0x70004, 2, L"g"));
}

TEST_F(KeyRecordTableTest, RemovesTheFirstRecordOfACodeWithoutSaving) {
    AddWithoutFile({0x70004, 0x70005, 0x70006});
    EXPECT_FALSE(table_.RemoveByCode(0x70007));
    // Removing a code that is absent, 0 included, returns false; the second removal of 0x70004
    // fails because its only record is gone.
    EXPECT_FALSE(table_.RemoveByCode(0));
    EXPECT_TRUE(table_.RemoveByCode(0x70004));
    EXPECT_FALSE(table_.RemoveByCode(0x70004));
    EXPECT_TRUE(table_.RemoveByCode(0x70006));
    EXPECT_EQ(Codes(table_), (std::vector<uint32_t>{0x70005}));
    EXPECT_FALSE(Exists(path_));
}

// A loaded file may hold one code twice. Replace and remove both act on the earliest match, index
// 0, and leave the later duplicate with play 2 in place.
TEST_F(KeyRecordTableTest, DuplicateCodesFromAFileActOnTheFirstOnly) {
    WriteText(path_,
              "<record code=\"70004\" play=\"1\"/><record code=\"70005\"/>"
              "<record code=\"70004\" play=\"2\"/>");
    ASSERT_TRUE(table_.Load(path_));
    table_.AddOrReplace(MakeRecord(0x70004, 6, L"x"));
    ASSERT_EQ(table_.Records().size(), 3u);
    EXPECT_EQ(table_.Records()[0].play, 6);
    EXPECT_EQ(table_.Records()[2].play, 2);
    EXPECT_TRUE(table_.RemoveByCode(0x70004));
    EXPECT_EQ(Codes(table_), (std::vector<uint32_t>{0x70005, 0x70004}));
    EXPECT_EQ(table_.Records()[1].play, 2);
}

TEST_F(KeyRecordTableTest, ClearAllEmptiesAndSavesTheDeclarationOnly) {
    AddWithoutFile({0x70004, 0x70005});
    // ClearAll saves the empty table, so the file keeps only the XML declaration.
    EXPECT_TRUE(table_.ClearAll());
    EXPECT_TRUE(table_.Records().empty());
    EXPECT_EQ(ReadText(path_), "<?xml version=\"1.0\"?>\n");
    table_.AddOrReplace(MakeRecord(0x70004, 2, L"g"));
    // This load reads back what the append saved, one record.
    ASSERT_TRUE(table_.Load(path_));
    EXPECT_EQ(table_.Records().size(), 1u);
    ASSERT_TRUE(table_.ClearAll());
    ASSERT_TRUE(table_.Load(path_));
    EXPECT_TRUE(table_.Records().empty());

    KeyRecordTable unbound;
    unbound.AddOrReplace(MakeRecord(0x70004, 2, L"g"));
    // A table with no path still empties its records, but ClearAll reports false because it cannot
    // save.
    EXPECT_FALSE(unbound.ClearAll());
    EXPECT_TRUE(unbound.Records().empty());
}

TEST_F(KeyRecordTableTest, AListTakenEarlierKeepsItsRecords) {
    AddWithoutFile({0x70004, 0x70005});
    // Records taken here must keep both original records after the replace, the remove and
    // ClearAll below.
    const KeyRecordList before = table_.Records();
    table_.AddOrReplace(MakeRecord(0x70004, 5, L"changed"));
    table_.RemoveByCode(0x70005);
    table_.ClearAll();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0], MakeRecord(0x70004, 2, L"g"));
    EXPECT_EQ(before[1].code, 0x70005u);
    EXPECT_TRUE(KeyRecordList().empty());
}

TEST_F(KeyRecordTableTest, InstanceIsOneObject) {
    EXPECT_EQ(&KeyRecordTable::Instance(), &KeyRecordTable::Instance());
    // The 11 characters compared are "/record.xml".
    EXPECT_EQ(KeyRecordTable::DefaultPath().substr(KeyRecordTable::DefaultPath().size() - 11),
              L"/record.xml");
}

}  // namespace
