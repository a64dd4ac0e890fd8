/*
 * Tests the XML file behind MacroLibrary. A save writes one config element holding the selection
 * fields, then a macro element with a group element per MacroGroup and an item element per step. A
 * load takes any child tag, reads config attributes leniently, and on a malformed or missing file
 * keeps the library in memory while its path still moves to that file. playValue and recording are
 * never written, and a load leaves them as they were.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fakes/TempFolder.h"
#include "keymap/MacroLibrary.h"

namespace {

using fakes::ReadText;
using fakes::WriteText;

class MacroLibraryFileTest : public fakes::TempFolderTest {
protected:
    void SetUp() override {
        fakes::TempFolderTest::SetUp();
        path_ = PathOf("macro.xml");
    }

    // Two groups, the second one with two steps, saved to path_.
    void SaveSample(MacroLibrary& library) {
        // Load binds the library to path_ even though no file exists yet, so the Save below writes
        // there; the two AddGroup calls produce the names "Group 0" and "Group 1".
        library.Load(path_);
        library.AddGroup();
        library.AddGroup();
        library.GetGroup(1)->AppendStep(MacroStep{0x70004, 1, 120, L"A"});
        library.GetGroup(1)->AppendStep(MacroStep{0x70004, 0, 0, L"A"});
        ASSERT_TRUE(library.Save());
    }

    std::wstring path_;
};

TEST_F(MacroLibraryFileTest, WritesConfigThenMacroWithTabIndentation) {
    MacroLibrary library;
    library.mode = 1;
    library.skcode = 0x70005;
    library.playValue = 4;
    library.recording = 1;
    library.group = -1;
    SaveSample(library);
    // Unlike the record file, codes here are decimal: 0x70005 is 7 × 65536 + 5 = 458757, and
    // 0x70004 gives 458756. playValue 4 and recording 1 do not appear, and play stays "0". A group
    // without steps closes itself, and items get two tabs of indentation.
    EXPECT_EQ(ReadText(path_),
              "<?xml version=\"1.0\"?>\n"
              "<config type=\"0\" repeat=\"1\" mode=\"1\" delay=\"10\" media=\"0\" "
              "function=\"0\" group=\"-1\" skcode=\"458757\" play=\"0\" />\n"
              "<macro>\n"
              "\t<group name=\"Group 0\" />\n"
              "\t<group name=\"Group 1\">\n"
              "\t\t<item code=\"458756\" state=\"1\" delay=\"120\" name=\"A\" />\n"
              "\t\t<item code=\"458756\" state=\"0\" delay=\"0\" name=\"A\" />\n"
              "\t</group>\n"
              "</macro>\n");
}

TEST_F(MacroLibraryFileTest, RoundTripKeepsGroupsStepsAndSelection) {
    MacroLibrary saved;
    saved.Load(path_);
    // The names cover XML escapes, CJK, a character outside the basic plane, an empty string, and
    // leading, trailing and inner whitespace, all of which must survive the round trip.
    const std::wstring names[] = {L"<tag> & \"quoted\" 'single'",
                                  L"宏 组合键 一",
                                  L"🎮 émoji",
                                  L"",
                                  L"  spaced  ",
                                  L"tab\there"};
    for (const std::wstring& name : names) {
        saved.AddGroup();
        MacroGroup* group = saved.GetGroup(saved.GroupCount() - 1);
        group->name = name;
        group->AppendStep(MacroStep{0xFFFFFFFF, 1, 600000, name});  // the ends of the ranges
        group->AppendStep(MacroStep{0xC00E9, 0, 0, L"Volume Up"});
    }
    saved.type = 3;
    saved.repeat = 9999;
    saved.delay = 600000;
    saved.mode = 2;
    // media is not pulled into any range on load, since INT_MIN has to come back unchanged.
    saved.media = INT_MIN;
    saved.function = 5;
    saved.skcode = 0x70004;
    saved.group = 4;
    saved.play = 6;
    ASSERT_TRUE(saved.Save());

    MacroLibrary loaded;
    // These two values are set before loading to show that a load leaves them alone.
    loaded.playValue = 42;
    loaded.recording = 1;
    ASSERT_TRUE(loaded.Load(path_));
    ASSERT_EQ(loaded.GroupCount(), saved.GroupCount());
    for (int32_t i = 0; i < saved.GroupCount(); ++i) {
        EXPECT_EQ(*loaded.GetGroup(i), *saved.GetGroup(i)) << i;
    }
    // Each pointer to member compares one config field between the saved and the loaded library.
    for (auto field : {&MacroLibrary::type, &MacroLibrary::repeat, &MacroLibrary::delay,
                       &MacroLibrary::mode, &MacroLibrary::media, &MacroLibrary::function,
                       &MacroLibrary::skcode, &MacroLibrary::group, &MacroLibrary::play}) {
        EXPECT_EQ(loaded.*field, saved.*field);
    }
    EXPECT_EQ(loaded.playValue, 42);
    EXPECT_EQ(loaded.recording, 1);
}

struct ConfigCase {
    const char* file;
    int32_t repeat;
    int32_t delay;
    int32_t mode;
};

class ConfigLoadTest : public MacroLibraryFileTest,
                       public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigLoadTest, ReadsConfigAttributesUnsignedIntoSignedFields) {
    WriteText(path_, GetParam().file);
    MacroLibrary library;
    // mode is preset to 2, so a file without config shows that the value is kept, while a config
    // lacking mode resets it to 0.
    library.mode = 2;
    ASSERT_TRUE(library.Load(path_));
    EXPECT_EQ(library.repeat, GetParam().repeat);
    EXPECT_EQ(library.delay, GetParam().delay);
    EXPECT_EQ(library.mode, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigLoadTest,
    ::testing::Values(
        // Without "config" the selection keeps its values.
        ConfigCase{"<macro/>", 1, 10, 2},
        // A missing attribute sets 0, not the default.
        ConfigCase{"<config delay=\"3\"/>", 0, 3, 0},
        // Read as signed, then brought into the dialog's ranges.
        ConfigCase{"<config repeat=\"-1\" delay=\"4294967295\" mode=\"-2\"/>", 0, 0, 0},
        ConfigCase{"<config repeat=\"12abc\" delay=\" 7 \" mode=\"x1\"/>", 12, 7, 0},
        ConfigCase{"<config repeat=\"99999999999999\" delay=\"+5\" mode=\"1.9\"/>", 0, 5, 1},
        // Only the first top-level "config" counts.
        ConfigCase{"<config repeat=\"2\"/><config repeat=\"3\"/>", 2, 0, 0}));

// Any child of macro counts as a group and any child of a group as a step, so <g>, <step> and <x>
// all count. Text and comments are skipped, and missing attributes read as 0 or as an empty
// string.
TEST_F(MacroLibraryFileTest, ReadsChildrenWhateverTheirTags) {
    WriteText(
        path_,
        "<?xml version=\"1.0\"?><!-- note --><macro>text<g name=\"one\"><step code=\"458756\" "
        "state=\"1\"/><!-- c --><x delay=\"9\" name=\"&lt;\"/></g><group/></macro>");
    MacroLibrary library;
    ASSERT_TRUE(library.Load(path_));
    ASSERT_EQ(library.GroupCount(), 2);
    const MacroGroup& first = *library.GetGroup(0);
    EXPECT_EQ(first.name, L"one");
    ASSERT_EQ(first.StepCount(), 2);
    // The decimal 458756 reads as 0x70004, and in the next step the entity &lt; is decoded to "<".
    EXPECT_EQ(*first.GetStep(0), (MacroStep{0x70004, 1, 0, L""}));
    EXPECT_EQ(*first.GetStep(1), (MacroStep{0, 0, 9, L"<"}));
    EXPECT_EQ(library.GetGroup(1)->name, L"");
}

TEST_F(MacroLibraryFileTest, LoadEmptiesTheGroupsEvenWithoutMacro) {
    MacroLibrary library;
    SaveSample(library);
    WriteText(path_, "<config repeat=\"4\"/>");
    // The groups are emptied even though the file has no macro element, while config is still
    // read.
    ASSERT_TRUE(library.Load(path_));
    EXPECT_EQ(library.GroupCount(), 0);
    EXPECT_EQ(library.repeat, 4);
}

struct FallbackCase {
    const char* name;
    const char* content;  // null: no file
};

class MacroFallbackTest : public MacroLibraryFileTest,
                          public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(MacroFallbackTest, KeepsTheLibraryAndSavesToThePathLater) {
    MacroLibrary library;
    SaveSample(library);
    library.repeat = 5;
    const std::wstring other = PathOf("other.xml");
    if (GetParam().content != nullptr) {
        WriteText(other, GetParam().content);
    }
    // The failed load keeps both the groups and repeat, yet the path moves to other.xml, so Save
    // replaces that file with the kept library.
    EXPECT_FALSE(library.Load(other));
    EXPECT_EQ(library.GroupCount(), 2);
    EXPECT_EQ(library.repeat, 5);
    EXPECT_EQ(library.Path(), other);
    ASSERT_TRUE(library.Save());
    MacroLibrary reloaded;
    ASSERT_TRUE(reloaded.Load(other));
    EXPECT_EQ(reloaded.GroupCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, MacroFallbackTest,
                         ::testing::Values(FallbackCase{"Missing", nullptr},
                                           FallbackCase{"Unclosed", "<macro><group>"},
                                           FallbackCase{"StrayText", "hello"},
                                           FallbackCase{"Mismatched", "<config/><macro></group>"},
                                           FallbackCase{"Binary", "\x01\x02\xff\xfe<"},
                                           FallbackCase{"BadAttribute", "<config repeat=3/>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MacroLibraryFileTest, DeclarationOnlyLoadsAsAnEmptyLibrary) {
    MacroLibrary library;
    SaveSample(library);
    // An empty file, a file holding only the declaration, and one holding only a comment and
    // whitespace all load as success with no groups. repeat keeps 6 because there is no config.
    for (const char* content : {"", "<?xml version=\"1.0\"?>\n", "<!-- nothing -->\n  \n"}) {
        library.AddGroup();
        library.repeat = 6;
        WriteText(path_, content);
        EXPECT_TRUE(library.Load(path_)) << content;
        EXPECT_EQ(library.GroupCount(), 0) << content;
        EXPECT_EQ(library.repeat, 6) << content;
    }
}

TEST_F(MacroLibraryFileTest, EmptyPathChangesNothing) {
    MacroLibrary library;
    SaveSample(library);
    EXPECT_FALSE(library.Load(L""));
    EXPECT_EQ(library.Path(), path_);
    EXPECT_EQ(library.GroupCount(), 2);
}

TEST_F(MacroLibraryFileTest, FailedSaveReportsFalseAndKeepsTheLibrary) {
    MacroLibrary unbound;
    unbound.AddGroup();
    // A library that was never loaded has no path, so Save fails but the group stays.
    EXPECT_FALSE(unbound.Save());
    EXPECT_EQ(unbound.GroupCount(), 1);

    MacroLibrary library;
    library.Load(PathOf("missing-folder/macro.xml"));
    library.AddGroup();
    EXPECT_FALSE(library.Save());
    EXPECT_EQ(library.GroupCount(), 1);
}

TEST_F(MacroLibraryFileTest, FileKeepsOldGroupsAfterResetUntilTheNextSave) {
    MacroLibrary library;
    SaveSample(library);
    // Reset changes only memory, so the file still holds both saved groups.
    library.Reset();
    MacroLibrary onDisk;
    ASSERT_TRUE(onDisk.Load(path_));
    EXPECT_EQ(onDisk.GroupCount(), 2);
}

}  // namespace
