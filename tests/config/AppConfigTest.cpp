/*
 * Tests AppConfig::load by writing each case as config.xml into a temporary folder unique to the
 * process and test, then loading it into the fixture's own AppConfig. Parameterised suites pin
 * down how numbers are read: USB fields as signed base-16 values clamped to 32 bits, function-key
 * codes as unsigned base-16 values, and combination codes as comma-separated code:delay pairs.
 * Further cases cover the language flag, the rule that only the first element of each name counts,
 * UTF-16 input with a byte order mark, and malformed, tolerated, missing, deeply nested and
 * default-path files. A last test checks that the instance singleton starts empty.
 */
#include "config/AppConfig.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/ProgramDir.h"

namespace {

// Loads `content` as a config.xml of its own.
class AppConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and test name keep runs and tests apart; a parameterised test's name contains
        // "/" and an index, which create_directories turns into a nested folder.
        directory_ = std::filesystem::temp_directory_path() /
                     ("vhk_config_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::wstring Write(std::string_view content) {
        const auto path = directory_ / "config.xml";
        // Binary mode writes the bytes as given, NULs and UTF-16 included; each call overwrites
        // the same file.
        std::ofstream(path, std::ios::binary) << content;
        return path.wstring();
    }

    // Always the same config_, so a second load shows whether loading clears values from the
    // first.
    const AppConfig& Load(std::string_view content) {
        config_.load(Write(content));
        return config_;
    }

    // The state a failed load must leave: zero numbers, no key lists, language not Chinese and an
    // empty document.
    static void ExpectEmpty(const AppConfig& config) {
        EXPECT_EQ(config.vid, 0);
        EXPECT_EQ(config.pid, 0);
        EXPECT_EQ(config.interface, 0);
        EXPECT_EQ(config.subdevice, 0);
        EXPECT_FALSE(config.languageIsChinese);
        EXPECT_TRUE(config.functionKeys.empty());
        EXPECT_TRUE(config.combinationKeys.empty());
        EXPECT_FALSE(config.document.first_child());
    }

    std::filesystem::path directory_;
    AppConfig config_;
};

TEST_F(AppConfigTest, ReadsTheShippedFormWithoutACommonRoot) {
    // The elements stand side by side at the top level with no single root, and all of them are
    // read.
    const AppConfig& config = Load(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<local language=\"cn\" />\n"
        "<usb vid=\"1a2c\" pid=\"0e24\" interface=\"1\" subdevice=\"2\" />\n"
        "<funkey><key name=\"Volume up\" code=\"c00e9\" path=\"/bin/x\" argm=\"-v\" /></funkey>\n"
        "<combkey><key name=\"Copy\" code=\"224:10, 6:0\" /></combkey>\n");
    EXPECT_TRUE(config.languageIsChinese);
    // "1a2c" is read in base 16, giving 0x1A2C.
    EXPECT_EQ(config.vid, 0x1A2C);
    EXPECT_EQ(config.pid, 0x0E24);
    EXPECT_EQ(config.interface, 1);
    EXPECT_EQ(config.subdevice, 2);
    ASSERT_EQ(config.functionKeys.size(), 1u);
    EXPECT_EQ(config.functionKeys[0].name, L"Volume up");
    EXPECT_EQ(config.functionKeys[0].code, 0xC00E9u);
    EXPECT_EQ(config.functionKeys[0].path, L"/bin/x");
    EXPECT_EQ(config.functionKeys[0].argm, L"-v");
    ASSERT_EQ(config.combinationKeys.size(), 1u);
    EXPECT_EQ(config.combinationKeys[0].name, L"Copy");
    ASSERT_EQ(config.combinationKeys[0].keys.size(), 2u);
    EXPECT_EQ(config.combinationKeys[0].keys[0].code, 224);
    EXPECT_EQ(config.combinationKeys[0].keys[0].delay, 10);
    EXPECT_EQ(config.combinationKeys[0].keys[1].code, 6);
    EXPECT_EQ(config.combinationKeys[0].keys[1].delay, 0);
    // The parsed document is kept after loading, with usb reachable at the top level.
    EXPECT_TRUE(config.document.child("usb"));
}

struct NumberCase {
    const char* text;
    int32_t value;
};

class AppConfigHexTest : public AppConfigTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(AppConfigHexTest, UsbNumbersReadAsBase16Wcstol) {
    // Only the vid attribute changes between cases.
    const AppConfig& config = Load(std::string("<usb vid=\"") + GetParam().text + "\"/>");
    EXPECT_EQ(config.vid, GetParam().value) << GetParam().text;
}

// Leading blanks, a sign and a 0x prefix are accepted and reading stops at the first non-hex
// character ("1fz9" gives 0x1F). Text with no digits gives 0, and values past 32 bits clamp:
// "80000000" gives INT32_MAX and "-80000001" gives INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Numbers, AppConfigHexTest,
    ::testing::Values(NumberCase{"1f", 0x1F}, NumberCase{"0x1f", 0x1F}, NumberCase{"0X1F", 0x1F},
                      NumberCase{"  1F", 0x1F}, NumberCase{"\t1f", 0x1F}, NumberCase{"+1f", 0x1F},
                      NumberCase{"-1f", -0x1F}, NumberCase{"1fz9", 0x1F}, NumberCase{"1f 2", 0x1F},
                      NumberCase{"zz", 0}, NumberCase{"", 0}, NumberCase{"0x", 0},
                      NumberCase{"0xg", 0}, NumberCase{"- 1", 0}, NumberCase{"--1", 0},
                      NumberCase{"+-1", 0}, NumberCase{"7fffffff", INT32_MAX},
                      NumberCase{"80000000", INT32_MAX}, NumberCase{"-80000000", INT32_MIN},
                      NumberCase{"-80000001", INT32_MIN},
                      NumberCase{"ffffffffffffffffffffffff", INT32_MAX},
                      NumberCase{"-ffffffffffffffffffffffff", INT32_MIN}));

struct CodeCase {
    const char* text;
    uint32_t code;
};

class AppConfigCodeTest : public AppConfigTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(AppConfigCodeTest, FunctionKeyCodesReadAsBase16Wcstoul) {
    // The child's element name does not matter; "k" is read like "key" in the shipped file.
    const AppConfig& config =
        Load(std::string("<funkey><k name=\"n\" code=\"") + GetParam().text + "\"/></funkey>");
    ASSERT_EQ(config.functionKeys.size(), 1u);
    EXPECT_EQ(config.functionKeys[0].code, GetParam().code) << GetParam().text;
}

// Large values clamp ("100000000" gives UINT32_MAX), a minus sign wraps within 32 bits ("-2" gives
// UINT32_MAX - 1), and text without digits gives 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, AppConfigCodeTest,
    ::testing::Values(CodeCase{"c00e9", 0xC00E9}, CodeCase{"0xC00E9", 0xC00E9},
                      CodeCase{"ffffffff", UINT32_MAX}, CodeCase{"100000000", UINT32_MAX},
                      CodeCase{"-1", UINT32_MAX}, CodeCase{"-2", UINT32_MAX - 1},
                      CodeCase{"-100000000", UINT32_MAX}, CodeCase{"xyz", 0}, CodeCase{"", 0}));

struct PairsCase {
    const char* code;  // nullptr: no attribute
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

class AppConfigPairsTest : public AppConfigTest, public ::testing::WithParamInterface<PairsCase> {};

TEST_P(AppConfigPairsTest, CombinationCodesSplitIntoPairs) {
    // nullptr leaves the attribute out; "" writes an empty one. Both must give no pairs.
    const std::string code =
        GetParam().code ? std::string(" code=\"") + GetParam().code + "\"" : std::string();
    const AppConfig& config = Load("<combkey><k name=\"c\"" + code + "/></combkey>");
    ASSERT_EQ(config.combinationKeys.size(), 1u);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const KeyPair& pair : config.combinationKeys[0].keys) {
        pairs.emplace_back(pair.code, pair.delay);
    }
    EXPECT_EQ(pairs, GetParam().pairs) << (GetParam().code ? GetParam().code : "(none)");
}

// Commas split entries and empty ones are dropped. The first number is the code and the second the
// delay, with a missing delay read as 0 and a third number ignored. Numbers are decimal, so "0x10"
// gives 0. Blanks inside a number vanish ("1 2 : 3 4" gives 12, 34), and values past 32 bits
// clamp.
INSTANTIATE_TEST_SUITE_P(
    Pairs, AppConfigPairsTest,
    ::testing::Values(PairsCase{"224:10, 6:0", {{224, 10}, {6, 0}}},
                      PairsCase{",,3:4,,5", {{3, 4}, {5, 0}}}, PairsCase{nullptr, {}},
                      PairsCase{"", {}}, PairsCase{" , ,", {}},
                      // Colons only name no key: no pair.
                      PairsCase{"::", {}}, PairsCase{"1:2,::,3:4", {{1, 2}, {3, 4}}},
                      // Runs of colons are one separator, leading ones are skipped.
                      PairsCase{":7", {{7, 0}}}, PairsCase{"7::8", {{7, 8}}},
                      PairsCase{"3:4:5", {{3, 4}}}, PairsCase{"1 2 : 3 4", {{12, 34}}},
                      PairsCase{"-5:+6", {{-5, 6}}}, PairsCase{"a:b", {{0, 0}}},
                      PairsCase{"12abc:3x", {{12, 3}}}, PairsCase{"0x10:1", {{0, 1}}},
                      PairsCase{"99999999999:-99999999999", {{INT32_MAX, INT32_MIN}}}));

TEST_F(AppConfigTest, OnlyTheFirstElementOfEachNameCounts) {
    // The second usb is ignored whole, so interface stays 0; the first combkey is empty, so no
    // combination keys are read at all.
    const AppConfig& config = Load(
        "<usb vid=\"1\" pid=\"2\"/><usb vid=\"3\" interface=\"4\"/>"
        "<local language=\"en\"/><local language=\"cn\"/>"
        "<funkey><k name=\"a\"/></funkey><funkey><k name=\"b\"/></funkey>"
        "<combkey/><combkey><k name=\"c\"/></combkey>");
    EXPECT_EQ(config.vid, 1);
    EXPECT_EQ(config.pid, 2);
    EXPECT_EQ(config.interface, 0);
    EXPECT_FALSE(config.languageIsChinese);
    ASSERT_EQ(config.functionKeys.size(), 1u);
    EXPECT_EQ(config.functionKeys[0].name, L"a");
    EXPECT_TRUE(config.combinationKeys.empty());
}

struct LanguageCase {
    const char* content;
    bool chinese;
};

class AppConfigLanguageTest : public AppConfigTest,
                              public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(AppConfigLanguageTest, ChineseOnlyForExactlyCn) {
    // Only an exact, lower-case "cn" on a top-level local element sets the flag; no trimming or
    // case folding is done.
    EXPECT_EQ(Load(GetParam().content).languageIsChinese, GetParam().chinese) << GetParam().content;
}

INSTANTIATE_TEST_SUITE_P(Languages, AppConfigLanguageTest,
                         ::testing::Values(LanguageCase{"<local language=\"cn\"/>", true},
                                           LanguageCase{"<local language=\"CN\"/>", false},
                                           LanguageCase{"<local language=\"cn \"/>", false},
                                           LanguageCase{"<local language=\"zh\"/>", false},
                                           LanguageCase{"<local/>", false},
                                           LanguageCase{"<Local language=\"cn\"/>", false},
                                           LanguageCase{"<a><local language=\"cn\"/></a>", false},
                                           LanguageCase{"<usb/>", false}));

TEST_F(AppConfigTest, FunctionKeysWithoutANameAreSkipped) {
    // Keys with an empty or absent name are dropped and text nodes are ignored. Children of a key
    // do not become keys, a missing code reads as 0 and a missing path as empty.
    const AppConfig& config = Load(
        "<funkey>text<a name=\"\" code=\"1\"/><b code=\"2\"/><c name=\"C\"/>"
        "<d name=\"D\" code=\"4\"><inner name=\"x\"/></d></funkey>");
    ASSERT_EQ(config.functionKeys.size(), 2u);
    EXPECT_EQ(config.functionKeys[0].name, L"C");
    EXPECT_EQ(config.functionKeys[0].code, 0u);
    EXPECT_TRUE(config.functionKeys[0].path.empty());
    EXPECT_EQ(config.functionKeys[1].name, L"D");
    EXPECT_EQ(config.functionKeys[1].code, 4u);
}

TEST_F(AppConfigTest, CombinationKeysKeepEveryElementChild) {
    // Unlike function keys, every element child is kept, even one with no name; only the text node
    // is dropped.
    const AppConfig& config = Load("<combkey>text<a/><b name=\"\" code=\"1\"/></combkey>");
    ASSERT_EQ(config.combinationKeys.size(), 2u);
    EXPECT_TRUE(config.combinationKeys[0].name.empty());
    EXPECT_TRUE(config.combinationKeys[0].keys.empty());
    ASSERT_EQ(config.combinationKeys[1].keys.size(), 1u);
    EXPECT_EQ(config.combinationKeys[1].keys[0].code, 1);
}

TEST_F(AppConfigTest, ReadsUtf16WithAByteOrderMark) {
    const std::string text = "<local language=\"cn\"/><funkey><k name=\"\xE9\x9F\xB3\"/></funkey>";
    // UTF-16LE built by hand: the FF FE mark, then each code unit with the low byte first.
    std::string utf16 = "\xFF\xFE";
    // as_wide turns the three UTF-8 bytes into one wide character, so the name must come back as
    // one character.
    for (const wchar_t ch : pugi::as_wide(text)) {
        utf16 += static_cast<char>(ch & 0xFF);
        utf16 += static_cast<char>(ch >> 8);
    }
    const AppConfig& config = Load(utf16);
    EXPECT_TRUE(config.languageIsChinese);
    ASSERT_EQ(config.functionKeys.size(), 1u);
    EXPECT_EQ(config.functionKeys[0].name, L"\x97F3");
}

class AppConfigMalformedTest : public AppConfigTest,
                               public ::testing::WithParamInterface<std::string> {};

TEST_P(AppConfigMalformedTest, LeavesEveryFieldEmpty) {
    // A first good load sets vid to 5, so each malformed case must clear values rather than keep
    // them.
    config_.load(Write("<usb vid=\"5\"/><local language=\"cn\"/>"));
    ASSERT_EQ(config_.vid, 5);
    ExpectEmpty(Load(GetParam()));
}

// These cover empty or blank text, text that is not XML, unclosed or mismatched tags, an unquoted
// attribute, and a file with only a declaration or a comment. They also cover a cut-off byte order
// mark, invalid bytes and long runs of '<'.
INSTANTIATE_TEST_SUITE_P(
    Files, AppConfigMalformedTest,
    ::testing::Values("", "   \n", "not xml at all", "<usb vid=\"1f\"", "<usb vid=\"1f\"/><",
                      "<usb vid=\"1f\"/><local language=\"cn\">",
                      "<usb vid=\"1f\"/><funkey><k name=\"a\"/></combkey>", "<usb vid=1f/>",
                      "<?xml version=\"1.0\"?>", "<!-- only a comment -->",
                      std::string("\xFF\xFE\x00", 3), std::string(4096, '\x80'),
                      std::string(100000, '<'), std::string(20000, '<') + "usb vid='1'/>"));

struct ToleratedCase {
    std::string content;
    int32_t vid;
};

class AppConfigToleratedTest : public AppConfigTest,
                               public ::testing::WithParamInterface<ToleratedCase> {};

// The parser lets these through; they read as far as they go.
TEST_P(AppConfigToleratedTest, ReadsWhatTheParserAccepts) {
    // Duplicate attributes keep the first value, an unknown entity leaves 0, a NUL ends the
    // content and a character reference is decoded before the number is read.
    EXPECT_EQ(Load(GetParam().content).vid, GetParam().vid);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AppConfigToleratedTest,
    ::testing::Values(ToleratedCase{"<usb vid='1f' vid='2'/>", 0x1F},
                      ToleratedCase{"<usb vid=\"&bogus;\"/>", 0},
                      ToleratedCase{std::string("<usb vid=\"1f\"/>\0<local/>", 23), 0x1F},
                      ToleratedCase{"<usb vid=\"&#x31;f\"/>", 0x1F}));

TEST_F(AppConfigTest, MissingFileLeavesEveryFieldEmpty) {
    config_.load(Write("<usb vid=\"5\"/>"));
    // Loading a missing path after a good load still clears every field.
    config_.load((directory_ / "absent.xml").wstring());
    ExpectEmpty(config_);
}

TEST_F(AppConfigTest, DeeplyNestedElementsDoNotMatter) {
    std::string content = "<usb vid=\"7\"/><deep>";
    // Ten thousand nested levels after usb must not stop the top-level usb from being read.
    for (int i = 0; i < 10000; ++i) {
        content += "<a>";
    }
    for (int i = 0; i < 10000; ++i) {
        content += "</a>";
    }
    EXPECT_EQ(Load(content + "</deep>").vid, 7);
}

TEST_F(AppConfigTest, LoadWithoutAPathReadsConfigXmlInTheProgramDirectory) {
    Write("<usb vid=\"42\"/>");
    platform::SetProgramDirectoryForTesting(directory_.wstring());
    config_.load();
    // The override is cleared before the check so it cannot reach later tests; "42" is read in
    // base 16, hence 0x42.
    platform::SetProgramDirectoryForTesting({});
    EXPECT_EQ(config_.vid, 0x42);
}

TEST(AppConfigInstanceTest, IsOneObjectThatStartsEmpty) {
    AppConfig& config = AppConfig::instance();
    // Each call returns the same object.
    EXPECT_EQ(&config, &AppConfig::instance());
    EXPECT_EQ(config.vid, 0);
    EXPECT_TRUE(config.functionKeys.empty());
}

}  // namespace
