// Where the built program keeps the user's settings: in the user's data folder, never in its
// own program folder, which is read-only once installed; another user keeps its own; the
// settings an older run left in the program folder are taken over once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "ProgramRun.h"
#include "fakes/TempFolder.h"

namespace blackbox {
namespace {

constexpr uid_t kOtherUser = 65534;  // "nobody"

// F5 re-assigned to B, as a record file holds it.
constexpr const char* kRecordsF5 =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003e\" play=\"0\" type=\"1\" repeat=\"1\" name=\"F5\" group=\"B\">\n"
    "\t<item code=\"70005\" state=\"1\" delay=\"10\" name=\"B\" />\n"
    "\t<item code=\"70005\" state=\"0\" delay=\"10\" name=\"B\" />\n"
    "</record>\n";
constexpr const char* kRecordsF6 =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"7003f\" play=\"0\" type=\"1\" repeat=\"1\" name=\"F6\" group=\"B\">\n"
    "\t<item code=\"70005\" state=\"1\" delay=\"10\" name=\"B\" />\n"
    "\t<item code=\"70005\" state=\"0\" delay=\"10\" name=\"B\" />\n"
    "</record>\n";

// The filter driver withholds `key` for the program.
bool Diverts(const ProgramRun& run, const std::string& key) {
    const auto lines = run.Control("diverted").value_or(std::vector<std::string>{});
    return std::any_of(lines.begin(), lines.end(), [&key](const std::string& line) {
        return line.find("\"key\":\"" + key + "\"") != std::string::npos;
    });
}

bool Running(ProgramRun& run) {
    return WaitFor(
        [&run] { return run.ProgramErrors().find("vhidkey: running") != std::string::npos; });
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

mode_t ModeOf(const std::string& path) {
    return StatusOf(path).st_mode & 07777;
}

// The lighting files are written at start when the user has none yet.
void ExpectLightingSettingsIn(const ProgramRun& run) {
    EXPECT_NE(run.ReadDataFile("ledeffect.xml").find("<effect sel="), std::string::npos)
        << run.ProgramErrors();
    EXPECT_NE(run.ReadDataFile("sidemodel.xml").find("<effect sel="), std::string::npos);
}

TEST(DataFolderTest, AReadOnlyProgramFolderStaysAsItWasAndTheSettingsAreKept) {
    ProgramRun run;
    run.MakeProgramFolderReadOnly();
    const std::set<std::string> shipped = Entries(run.programDir());
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return StartedUp(run); })) << run.ProgramErrors();
    ExpectLightingSettingsIn(run);
    EXPECT_EQ(Entries(run.programDir()), shipped);
    // The configuration folder and the data folder were both missing.
    EXPECT_EQ(ModeOf(run.folder() + "/config"), 0700u);
    EXPECT_EQ(ModeOf(run.DataFolder()), 0700u);
}

TEST(DataFolderTest, AnotherUserKeepsItsSettingsInItsOwnHome) {
    ProgramRun run;
    if (!run.RunAs(kOtherUser)) {
        GTEST_SKIP() << "this process cannot run programs as another user";
    }
    run.MakeProgramFolderReadOnly();
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return StartedUp(run); })) << run.ProgramErrors();
    ExpectLightingSettingsIn(run);
    EXPECT_EQ(run.DataFolder(), run.folder() + "/home/.config/vhidkey");
    EXPECT_EQ(StatusOf(run.DataFolder() + "/ledeffect.xml").st_uid, kOtherUser);
    EXPECT_EQ(ModeOf(run.folder() + "/home/.config"), 0700u);
    EXPECT_EQ(ModeOf(run.DataFolder()), 0700u);

    // A key the user re-assigns in its own record file is the program's at the next start.
    run.StopProgram();
    ASSERT_TRUE(run.WriteDataFile("record.xml", kRecordsF5));
    ASSERT_TRUE(run.StartProgram());
    EXPECT_TRUE(WaitFor([&] { return Diverts(run, "F5"); })) << run.ProgramErrors();
}

// Data files a run under sudo left behind: root's, mode 0600, so the user cannot read them.
// Each is moved aside with its owner, mode and content (a rename needs only the folder), the
// program says so on its standard error, and the lighting files start afresh as the user's.
TEST(DataFolderTest, FilesTheUserCannotReadAreKeptAsideNotReplaced) {
    ProgramRun run;
    const bool otherUser = run.RunAs(kOtherUser);
    if (!otherUser && ::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file, and this process cannot run as another user";
    }
    const std::vector<std::string> names = {"ledeffect.xml", "sidemodel.xml", "macro.xml",
                                            "record.xml"};
    for (const std::string& name : names) {
        ASSERT_TRUE(run.WriteDataFile(
            name, "<!-- " + name + " of the root run -->" + std::string(kRecordsF5)));
        const std::string path = run.DataFolder() + "/" + name;
        // As the other user, a file of root's; as an ordinary user, one of its own with no
        // permission at all (the same to open()).
        ASSERT_EQ(otherUser ? ::chown(path.c_str(), 0, 0) : 0, 0);
        ASSERT_EQ(::chmod(path.c_str(), otherUser ? 0600 : 0), 0);
    }
    const uid_t user = StatusOf(run.DataFolder()).st_uid;
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return StartedUp(run); })) << run.ProgramErrors();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = run.DataFolder() + "/" + name;
        std::vector<std::string> kept;
        for (const std::string& entry : Entries(run.DataFolder())) {
            if (entry.rfind(name + ".damaged-", 0) == 0) {
                kept.push_back(run.DataFolder() + "/" + entry);
            }
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(StatusOf(kept[0]).st_uid, otherUser ? 0u : user);
        EXPECT_EQ(ModeOf(kept[0]), otherUser ? 0600u : 0u);
        ::chmod(kept[0].c_str(), 0600);
        EXPECT_EQ(fakes::ReadText(kept[0]),
                  "<!-- " + name + " of the root run -->" + std::string(kRecordsF5));
        EXPECT_NE(run.ProgramErrors().find("load: " + path +
                                           " cannot be read (Permission "
                                           "denied); kept as " +
                                           kept[0]),
                  std::string::npos)
            << run.ProgramErrors();
    }
    ExpectLightingSettingsIn(run);
    EXPECT_EQ(StatusOf(run.DataFolder() + "/ledeffect.xml").st_uid, user);
    EXPECT_EQ(StatusOf(run.DataFolder() + "/sidemodel.xml").st_uid, user);
}

TEST(DataFolderTest, SettingsAnOlderRunLeftInTheProgramFolderAreTakenOverOnce) {
    ProgramRun run;
    run.WriteProgramFile("record.xml", kRecordsF5);
    ASSERT_TRUE(run.StartSimulator());
    ASSERT_TRUE(run.StartProgram());
    EXPECT_TRUE(WaitFor([&] { return Diverts(run, "F5"); })) << run.ProgramErrors();
    EXPECT_EQ(run.ReadDataFile("record.xml"), kRecordsF5);

    // The program folder's file changes afterwards; the user's copy is never replaced.
    run.StopProgram();
    run.WriteProgramFile("record.xml", kRecordsF6);
    ASSERT_TRUE(run.StartProgram());
    ASSERT_TRUE(Running(run)) << run.ProgramErrors();
    EXPECT_TRUE(WaitFor([&] { return Diverts(run, "F5"); })) << run.ProgramErrors();
    EXPECT_FALSE(Diverts(run, "F6"));
    EXPECT_EQ(run.ReadDataFile("record.xml"), kRecordsF5);
    EXPECT_EQ(run.ReadProgramFile("record.xml"), kRecordsF6);
}

}  // namespace
}  // namespace blackbox
