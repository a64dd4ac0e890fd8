/*
 * Tests the XML file behind KeyRecordTable: the exact text written, a round trip of every field,
 * lenient reading of odd tags and attribute values, and what a failed load or save leaves in
 * memory. The fixture binds the table to a record.xml that does not exist yet. The load fails but
 * keeps the path, so appends made by AddOrReplace in each test save there without an explicit
 * Save.
 */
#include <gtest/gtest.h>

#include <string>

#include "fakes/TempFolder.h"
#include "keymap/KeyRecordTable.h"

namespace {

using fakes::ReadText;
using fakes::WriteText;

class KeyRecordFileTest : public fakes::TempFolderTest {
protected:
    void SetUp() override {
        fakes::TempFolderTest::SetUp();
        path_ = PathOf("record.xml");
        table_.Load(path_);
    }

    KeyRecordTable table_;
    std::wstring path_;
};

TEST_F(KeyRecordFileTest, WritesRecordsWithHexadecimalCodes) {
    // Field order, as the expected text shows, is code, type, play, repeat, name, group and steps:
    // here type 0, play 2, repeat 3.
    KeyRecord record{0x70004, 0, 2, 3, L"A", L"Group 0", {}};
    record.AppendStep(0xC00E9, 1, 11, L"Volume Up");
    record.AppendStep(0, 0, 10, L"");
    table_.AddOrReplace(record);
    table_.AddOrReplace(KeyRecord{0x10001, 1, -1, 1, L"", L"", {}});
    // Codes are written in lowercase hexadecimal without a prefix, steps get one tab of
    // indentation, and a record without steps closes itself.
    EXPECT_EQ(
        ReadText(path_),
        "<?xml version=\"1.0\"?>\n"
        "<record code=\"70004\" play=\"2\" type=\"0\" repeat=\"3\" name=\"A\" "
        "group=\"Group 0\">\n"
        "\t<item code=\"c00e9\" state=\"1\" delay=\"11\" name=\"Volume Up\" />\n"
        "\t<item code=\"0\" state=\"0\" delay=\"10\" name=\"\" />\n"
        "</record>\n"
        "<record code=\"10001\" play=\"-1\" type=\"1\" repeat=\"1\" name=\"\" group=\"\" />\n");
}

TEST_F(KeyRecordFileTest, RoundTripKeepsEveryField) {
    // The texts cover XML escapes, CJK, a character outside the basic plane, an empty string and a
    // tab, and all must come back unchanged.
    const std::wstring texts[] = {L"<&>\"'", L"键盘 宏", L"🎮", L"", L"a\tb"};
    uint32_t code = 0x70004;
    for (const std::wstring& text : texts) {
        // The ends of every range the dialog allows.
        KeyRecord record{code++, 3, 8, 9999, text, text + L"!", {}};
        record.AppendStep(0xFFFFFFFF, 1, 600000, text);
        record.AppendStep(0, 0, 0, L"");
        table_.AddOrReplace(record);
    }
    table_.AddOrReplace(KeyRecord{0xFFFFFFFF, 0, 0, 0, L"", L"", {}});
    KeyRecordTable loaded;
    ASSERT_TRUE(loaded.Load(path_));
    ASSERT_EQ(loaded.Records().size(), table_.Records().size());
    for (std::size_t i = 0; i < loaded.Records().size(); ++i) {
        EXPECT_EQ(loaded.Records()[i], table_.Records()[i]) << i;
    }
}

TEST_F(KeyRecordFileTest, ReadsEveryTopLevelElementAndChildWhateverItsTag) {
    WriteText(path_,
              "<?xml version=\"1.0\"?>\n<record code=\"70004\" play=\"-3\" type=\"-1\" "
              "repeat=\"2x\" name=\"n\" group=\"&amp;\"><step code=\"0x1F\"/>text<i state=\"1\" "
              "delay=\"5\" code=\"c00e9zz\"/></record><!-- c --><other/><record code=\"\" "
              "play=\"9999999999\" repeat=\"-2\"/>");
    ASSERT_TRUE(table_.Load(path_));
    const KeyRecordList records = table_.Records();
    // Three records: the first record, <other/> and the last record. The comment and the stray
    // text produce nothing.
    ASSERT_EQ(records.size(), 3u);
    // A kind and a play mode the dialog never makes read as 0; a count below 0 as 0.
    KeyRecord first{0x70004, 0, 0, 2, L"n", L"&", {}};
    // "0x1F" reads as 0x1F, and "c00e9zz" reads as 0xC00E9 because the trailing letters are
    // dropped. Attributes that are missing read as 0 or as an empty name.
    first.AppendStep(0x1F, 0, 0, L"");
    first.AppendStep(0xC00E9, 1, 5, L"");
    EXPECT_EQ(records[0], first);
    // <other/> has no attributes, so it reads the same as a default-constructed record.
    EXPECT_EQ(records[1], KeyRecord{});
    // An empty code reads as 0, a play value past the 32-bit range reads as 0, and a repeat of -2
    // reads as 0.
    EXPECT_EQ(records[2], (KeyRecord{0, 0, 0, 0, L"", L"", {}}));
}

TEST_F(KeyRecordFileTest, CodeSeventyThousandFourIsPageSevenUsageFour) {
    WriteText(path_, "<record code=\"70004\"/>");
    ASSERT_TRUE(table_.Load(path_));
    EXPECT_EQ(table_.Records()[0].code, 0x00070004u);
    // Saving writes the code back in the same hexadecimal form it was read from.
    ASSERT_TRUE(table_.Save());
    EXPECT_NE(ReadText(path_).value_or("").find("code=\"70004\""), std::string::npos);
}

class RecordFallbackTest : public KeyRecordFileTest,
                           public ::testing::WithParamInterface<const char*> {};

// When a load fails, the in-memory records stay, but the path still moves to the file that failed,
// so the next Save replaces that file's bad content with the records.
TEST_P(RecordFallbackTest, KeepsTheRecordsAndSavesToThePathLater) {
    table_.AddOrReplace(KeyRecord{0x70004, 0, 2, 1, L"A", L"g", {}});
    const std::wstring other = PathOf("other.xml");
    if (GetParam() != nullptr) {
        WriteText(other, GetParam());
    }
    EXPECT_FALSE(table_.Load(other));
    EXPECT_EQ(table_.Records().size(), 1u);
    EXPECT_EQ(table_.Path(), other);
    ASSERT_TRUE(table_.Save());
    KeyRecordTable reloaded;
    ASSERT_TRUE(reloaded.Load(other));
    EXPECT_EQ(reloaded.Records().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordFallbackTest,
                         ::testing::Values(nullptr, "<record>", "junk", "<record code=1/>",
                                           "<a></b>", "\xef\xbb\xbf<record"));

// An empty path is rejected before anything changes, so both the earlier path and the records
// stay.
TEST_F(KeyRecordFileTest, EmptyPathChangesNothing) {
    table_.AddOrReplace(KeyRecord{0x70004, 0, 2, 1, L"A", L"g", {}});
    EXPECT_FALSE(table_.Load(L""));
    EXPECT_EQ(table_.Path(), path_);
    EXPECT_EQ(table_.Records().size(), 1u);
}

TEST_F(KeyRecordFileTest, FailedSaveReportsFalseAndKeepsTheRecords) {
    KeyRecordTable table;
    // The folder is missing, so the file cannot be created, and Save can only report false.
    table.Load(PathOf("missing-folder/record.xml"));
    table.AddOrReplace(KeyRecord{0x70004, 0, 2, 1, L"A", L"g", {}});
    EXPECT_FALSE(table.Save());
    EXPECT_EQ(table.Records().size(), 1u);
}

}  // namespace
