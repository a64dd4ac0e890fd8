// A "macro.xml" or "record.xml" that is there but cannot be parsed loads as an empty table, as
// it always did; the file itself is kept aside and the load traced, so the next save, which
// writes the empty table, loses nothing. A missing file is a first start: nothing is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fakes/TempFolder.h"
#include "fakes/TraceCapture.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"

namespace {

namespace fs = std::filesystem;
using fakes::ReadText;
using fakes::WriteText;

// One data file's table, loaded and saved.
struct Table {
    const char* file;
    std::function<bool(const std::wstring& path)> load;  // the table's Load, then its Save
};

std::vector<Table> Tables(MacroLibrary& library, KeyRecordTable& records) {
    return {
        {"macro.xml",
         [&library](const std::wstring& path) {
             const bool loaded = library.Load(path);
             library.AddGroup();  // saves
             return loaded;
         }},
        {"record.xml",
         [&records](const std::wstring& path) {
             const bool loaded = records.Load(path);
             records.ClearAll();  // saves
             return loaded;
         }},
    };
}

class DamagedDataFileTest : public fakes::TempFolderTest {};

TEST_F(DamagedDataFileTest, ADamagedFileIsKeptAsideAndToldBeforeTheNextSave) {
    const char* damaged[] = {
        "<macro><group name=\"A\"><item code=\"458756\" state=\"1\" delay=\"10\"",  // cut short
        "<record code=\"7003e\"></macro>",                                          // mismatched
        "\x89PNG\r\n\x1a\n\x01\x02",                                                // not text
        "just the user's notes",
    };
    for (const char* content : damaged) {
        MacroLibrary library;
        KeyRecordTable records;
        for (const Table& table : Tables(library, records)) {
            SCOPED_TRACE(std::string(table.file) + ": " + content);
            const fs::path path = dir_ / table.file;
            WriteText(path, content);
            fakes::TraceCapture traces;
            EXPECT_FALSE(table.load(path.wstring()));
            const auto kept =
                fakes::EntriesStartingWith(dir_, std::string(table.file) + ".damaged-");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(ReadText(kept[0]), std::string(content));
            const auto lines = traces.Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("load: " + path.string() + " cannot be read (", 0), 0u)
                << lines[0];
            EXPECT_NE(lines[0].find("kept as " + kept[0].string()), std::string::npos) << lines[0];
            // The save that followed wrote a sound file in its place.
            EXPECT_NE(ReadText(path), std::string(content));
            fs::remove(kept[0]);
        }
    }
}

TEST_F(DamagedDataFileTest, AMissingOrSoundFileIsNotToldAndNothingIsKeptAside) {
    MacroLibrary library;
    KeyRecordTable records;
    for (const Table& table : Tables(library, records)) {
        SCOPED_TRACE(table.file);
        fakes::TraceCapture traces;
        EXPECT_FALSE(table.load((dir_ / table.file).wstring()));  // missing: the first start
        EXPECT_TRUE(table.load((dir_ / table.file).wstring()));   // what that start saved
        EXPECT_TRUE(traces.Lines().empty());
        EXPECT_TRUE(
            fakes::EntriesStartingWith(dir_, std::string(table.file) + ".damaged-").empty());
    }
}

}  // namespace
