// Values the key function dialog cannot make (a delay of 49.7 days, a key state of 7, a repeat
// count of two billion) are brought into its ranges when an older or hand-edited data file is
// loaded, and make an import refuse its file: a step waits at most ten minutes (600000 ms), a
// state is 0 or 1, a count lies in 0..9999, a kind of function in 0..3, a delay mode in 0..2,
// a key record's play mode is one of 1..6 and 8 (any other number, which does nothing, is 0).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/TempFolder.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "keymap/MacroTransfer.h"

namespace {

using fakes::WriteText;
using keymap::ImportError;

struct StepCase {
    const char* state;
    const char* delay;
    uint32_t expectedState;
    uint32_t expectedDelay;
};

const StepCase kStepCases[] = {
    {"1", "10", 1, 10},
    {"0", "0", 0, 0},
    {"1", "600000", 1, 600000},
    {"1", "600001", 1, 600000},
    {"1", "4294967295", 1, 600000},            // shown as "-1" by the dialog, held A for 49.7 days
    {"0", "99999999999999999999", 0, 600000},  // beyond 64 bits
    {"1", "-5", 1, 600000},                    // read unsigned, as every data file reads numbers
    {"2", "10", 1, 10},                        // playback presses for any state but 0
    {"4294967295", "10", 1, 10},
};

std::string MacroItem(const StepCase& step) {
    return std::string("<item code=\"458756\" state=\"") + step.state + "\" delay=\"" + step.delay +
           "\" name=\"A\"/>";
}

std::string RecordItem(const StepCase& step) {
    return std::string("<item code=\"70004\" state=\"") + step.state + "\" delay=\"" + step.delay +
           "\" name=\"A\"/>";
}

class DataRangeTest : public fakes::TempFolderTest {};

TEST_F(DataRangeTest, StepsOfBothFilesAreBroughtIntoRangeOnLoad) {
    for (const StepCase& step : kStepCases) {
        SCOPED_TRACE(std::string(step.state) + " " + step.delay);
        WriteText(dir_ / "macro.xml",
                  "<macro><group name=\"G\">" + MacroItem(step) + "</group></macro>");
        MacroLibrary library;
        ASSERT_TRUE(library.Load(PathOf("macro.xml")));
        const MacroStep& loaded = library.GetGroup(0)->steps.at(0);
        EXPECT_EQ(loaded.state, step.expectedState);
        EXPECT_EQ(loaded.delay, step.expectedDelay);

        WriteText(dir_ / "record.xml",
                  "<record code=\"7003e\" play=\"2\" type=\"0\" repeat=\"1\">" + RecordItem(step) +
                      "</record>");
        KeyRecordTable records;
        ASSERT_TRUE(records.Load(PathOf("record.xml")));
        const MacroStep& played = records.Records()[0].steps.at(0);
        EXPECT_EQ(played.state, step.expectedState);
        EXPECT_EQ(played.delay, step.expectedDelay);
    }
}

TEST_F(DataRangeTest, TheDialogsSettingsAreBroughtIntoRangeOnLoad) {
    struct ConfigCase {
        const char* config;
        int32_t type, repeat, mode, delay;
    } const cases[] = {
        {"type=\"3\" repeat=\"9999\" mode=\"2\" delay=\"600000\"", 3, 9999, 2, 600000},
        {"type=\"4\" repeat=\"10000\" mode=\"3\" delay=\"600001\"", 0, 9999, 0, 600000},
        {"type=\"-1\" repeat=\"-1\" mode=\"-1\" delay=\"-1\"", 0, 0, 0, 0},
        {"type=\"2\" repeat=\"2147483647\" mode=\"1\" delay=\"2147483647\"", 2, 9999, 1, 600000},
        {"type=\"1\" repeat=\"4294967295\" mode=\"0\" delay=\"4294967295\"", 1, 0, 0, 0},
    };
    for (const ConfigCase& each : cases) {
        SCOPED_TRACE(each.config);
        WriteText(dir_ / "macro.xml", std::string("<config ") + each.config + "/><macro/>");
        MacroLibrary library;
        ASSERT_TRUE(library.Load(PathOf("macro.xml")));
        EXPECT_EQ(library.type, each.type);
        EXPECT_EQ(library.repeat, each.repeat);
        EXPECT_EQ(library.mode, each.mode);
        EXPECT_EQ(library.delay, each.delay);
    }
}

TEST_F(DataRangeTest, KeyRecordsAreBroughtIntoRangeOnLoad) {
    struct RecordCase {
        const char* play;
        const char* type;
        const char* repeat;
        int32_t expectedPlay, expectedType, expectedRepeat;
    } const cases[] = {
        {"1", "1", "1", 1, 1, 1},
        {"2", "0", "9999", 2, 0, 9999},
        {"2", "0", "10000", 2, 0, 9999},
        {"2", "0", "4294967295", 2, 0, 0},  // -1, which played without end, plays nothing
        {"6", "3", "0", 6, 3, 0},
        {"8", "2", "3", 8, 2, 3},
        {"7", "4", "3", 0, 0, 3},  // a play mode that does nothing is kept as 0, which says so
        {"-1", "99", "3", 0, 0, 3},
        {"2147483647", "0", "3", 0, 0, 3},
    };
    for (const RecordCase& each : cases) {
        SCOPED_TRACE(std::string(each.play) + " " + each.type + " " + each.repeat);
        WriteText(dir_ / "record.xml", std::string("<record code=\"7003e\" play=\"") + each.play +
                                           "\" type=\"" + each.type + "\" repeat=\"" + each.repeat +
                                           "\"/>");
        KeyRecordTable records;
        ASSERT_TRUE(records.Load(PathOf("record.xml")));
        const KeyRecord& record = records.Records()[0];
        EXPECT_EQ(record.play, each.expectedPlay);
        EXPECT_EQ(record.type, each.expectedType);
        EXPECT_EQ(record.repeat, each.expectedRepeat);
    }
}

// An import is the user's choice of a file made elsewhere: one that holds a step the dialog
// could not make is refused whole, with the damaged-file message, rather than changed silently.
TEST_F(DataRangeTest, AnImportRefusesAStepOutOfRange) {
    for (const StepCase& step : kStepCases) {
        SCOPED_TRACE(std::string(step.state) + " " + step.delay);
        WriteText(dir_ / "in.xml",
                  "<macro><group name=\"G\">" + MacroItem(step) + "</group></macro>");
        const keymap::ImportedGroups read = keymap::ReadMacroGroups(PathOf("in.xml"));
        const bool inRange = std::string(step.state) == std::to_string(step.expectedState) &&
                             std::string(step.delay) == std::to_string(step.expectedDelay);
        if (inRange) {
            EXPECT_EQ(read.error, ImportError::kNone);
            EXPECT_EQ(read.groups.size(), 1u);
        } else if (std::string(step.delay).front() == '-') {
            EXPECT_EQ(read.error, ImportError::kForeign);  // not a number of a step at all
        } else {
            EXPECT_EQ(read.error, ImportError::kOutOfRange);
            EXPECT_TRUE(read.groups.empty());
            EXPECT_EQ(
                std::string(keymap::ImportErrorText(read.error)).rfind("The file is damaged", 0),
                0u);
        }
    }
}

// Thousands of groups of one name get the next free suffixes, past names already taken, and
// every name in the library stays unique.
TEST_F(DataRangeTest, ManyGroupsOfOneNameGetTheNextFreeSuffixes) {
    MacroLibrary library;
    library.Load(PathOf("macro.xml"));
    ASSERT_TRUE(library.AppendGroups(
        {MacroGroup{L"x", {}}, MacroGroup{L"x (3)", {}}, MacroGroup{L"x (2) (2)", {}}}));
    std::vector<MacroGroup> imported(8000, MacroGroup{L"x", {}});
    imported.push_back(MacroGroup{L"x (2)", {}});
    imported.push_back(MacroGroup{L"y", {}});
    ASSERT_TRUE(library.AppendGroups(imported));
    ASSERT_EQ(library.GroupCount(), 8005);
    EXPECT_EQ(library.GetGroup(3)->name, L"x (2)");
    EXPECT_EQ(library.GetGroup(4)->name, L"x (4)");  // "x (3)" is taken
    EXPECT_EQ(library.GetGroup(8002)->name, L"x (8002)");
    EXPECT_EQ(library.GetGroup(8003)->name, L"x (2) (3)");  // "x (2) (2)" is taken
    EXPECT_EQ(library.GetGroup(8004)->name, L"y");
}

}  // namespace
