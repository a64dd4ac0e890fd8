// How a data file comes in: a missing one silently, a sound one loaded, and one that is there but
// cannot be read or parsed moved aside, with its bytes, and traced, before anything may be
// written in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fakes/TempFolder.h"
#include "fakes/TraceCapture.h"
#include "platform/DamagedFile.h"
#include "platform/DataFileRead.h"

namespace {

namespace fs = std::filesystem;
using platform::DataFileLoad;
using platform::EmptyFile;

struct ReadCase {
    const char* name;
    const char* content;  // null: no file
    EmptyFile empty;
    DataFileLoad expected;
};

const ReadCase kCases[] = {
    {"missing", nullptr, EmptyFile::kDamaged, DataFileLoad::kMissing},
    {"sound", "<effect sel=\"1\"/>", EmptyFile::kDamaged, DataFileLoad::kLoaded},
    {"cut short", "<effect sel=\"1\"><item", EmptyFile::kDamaged, DataFileLoad::kSetAside},
    {"not text", "\x89PNG\r\n\x1a\n", EmptyFile::kDamaged, DataFileLoad::kSetAside},
    {"empty, where a table has elements", "", EmptyFile::kDamaged, DataFileLoad::kSetAside},
    {"empty table", "", EmptyFile::kEmptyTable, DataFileLoad::kLoaded},
    {"declaration only", "<?xml version=\"1.0\"?>\n", EmptyFile::kEmptyTable,
     DataFileLoad::kLoaded},
    {"stray text is no empty table", "notes", EmptyFile::kEmptyTable, DataFileLoad::kSetAside},
};

class DataFileReadTest : public fakes::TempFolderTest {};

TEST_F(DataFileReadTest, EachKindOfFileComesInAsItShould) {
    for (const ReadCase& each : kCases) {
        SCOPED_TRACE(each.name);
        const fs::path path = dir_ / "data.xml";
        if (each.content) {
            fakes::WriteText(path, each.content);
        }
        fakes::TraceCapture traces;
        pugi::xml_document document;
        EXPECT_EQ(platform::ReadDataFile(document, path.wstring(), each.empty), each.expected);
        const auto kept = fakes::EntriesStartingWith(dir_, "data.xml.damaged-");
        if (each.expected == DataFileLoad::kSetAside) {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(fakes::ReadText(kept[0]), std::string(each.content));
            EXPECT_FALSE(fakes::Exists(path));
            ASSERT_EQ(traces.Lines().size(), 1u);
            EXPECT_NE(traces.Lines()[0].find("kept as " + kept[0].string()), std::string::npos);
            fs::remove(kept[0]);
        } else {
            EXPECT_TRUE(kept.empty());
            EXPECT_TRUE(traces.Lines().empty());
        }
        fs::remove(path);
    }
}

// A folder where the file should be cannot be read as one; it is moved aside whole.
TEST_F(DataFileReadTest, AFolderInThePlaceOfTheFileIsMovedAside) {
    fs::create_directory(dir_ / "data.xml");
    fakes::WriteText(dir_ / "data.xml" / "inside", "kept");
    pugi::xml_document document;
    EXPECT_EQ(platform::ReadDataFile(document, (dir_ / "data.xml").wstring()),
              DataFileLoad::kSetAside);
    const auto kept = fakes::EntriesStartingWith(dir_, "data.xml.damaged-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fakes::ReadText(kept[0] / "inside"), "kept");
}

// Copies set aside in one second never replace each other.
TEST_F(DataFileReadTest, CopiesOfOneSecondGetNamesOfTheirOwn) {
    const std::time_t now = 1797280200;  // one fixed second
    for (int i = 0; i < 3; ++i) {
        fakes::WriteText(dir_ / "data.xml", "copy " + std::to_string(i));
        const platform::SetAside aside =
            platform::SetDamagedFileAside((dir_ / "data.xml").string(), now);
        ASSERT_TRUE(aside.keptAs) << aside.error.message();
        EXPECT_EQ(fakes::ReadText(*aside.keptAs), "copy " + std::to_string(i));
    }
    const auto kept = fakes::EntriesStartingWith(dir_, "data.xml.damaged-");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].string(), kept[0].string() + "-2");
    EXPECT_EQ(kept[2].string(), kept[0].string() + "-3");
}

// One that cannot be moved (its name would grow too long) stays where it is, told.
TEST_F(DataFileReadTest, AFileThatCannotBeMovedStaysAndIsTold) {
    const fs::path path = dir_ / (std::string(240, 'd') + ".xml");
    fakes::WriteText(path, "<effect");
    fakes::TraceCapture traces;
    pugi::xml_document document;
    EXPECT_EQ(platform::ReadDataFile(document, path.wstring()), DataFileLoad::kStillThere);
    EXPECT_EQ(fakes::ReadText(path), "<effect");
    ASSERT_EQ(traces.Lines().size(), 1u);
    EXPECT_NE(traces.Lines()[0].find("nor moved aside (File name too long)"), std::string::npos)
        << traces.Lines()[0];
}

}  // namespace
