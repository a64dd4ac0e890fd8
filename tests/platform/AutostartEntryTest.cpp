// The user's choice to start with the desktop: the entry's text, writing and removing it, and
// the command it names.
#include "platform/AutostartEntry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fakes/ScopedEnv.h"
#include "fakes/TempFolder.h"
#include "fakes/TraceCapture.h"

namespace {

namespace fs = std::filesystem;
using fakes::ReadText;
using fakes::WriteText;
// Shorthand for the entry kind used by every fixture test that writes a file.
constexpr platform::AutostartEntry kAlone = platform::AutostartEntry::kAlone;

// The Exec and TryExec lines of the entry for `command`.
std::string CommandLines(const std::string& command) {
    // The kind is fixed to kAlone here because only the Exec and TryExec lines are compared, and
    // the rows need the text those two lines come from.
    const std::string text =
        platform::AutostartEntryText(command, platform::AutostartEntry::kAlone);
    std::string lines;
    // TryExec is taken first and Exec second, so the result has the same order as the rows. Each
    // key carries its leading newline, because a bare "Exec=" would first match inside "TryExec=".
    for (const char* key : {"\nTryExec=", "\nExec="}) {
        // find gives the position of the newline in front of the key, so adding one starts the
        // slice at the key itself.
        const std::size_t start = text.find(key) + 1;
        // The slice runs up to and including the next newline, so each line keeps its '\n'. For
        // "\nExec=/usr/bin/vhidkey --autostart\n" the slice is "Exec=/usr/bin/vhidkey
        // --autostart\n".
        lines += text.substr(start, text.find('\n', start) - start + 1);
    }
    return lines;
}

TEST(AutostartEntryTextTest, TheCommandStartsAtLoginAndIsQuotedWhereItMustBe) {
    struct Row {
        std::string command;
        std::string lines;
    };
    // TryExec always holds the plain path. In Exec, a space makes the path quoted ("/home/u/my
    // build/vhidkey"), and '%' is doubled to "%%" even when the path stays unquoted.
    const Row rows[] = {
        {"/usr/bin/vhidkey", "TryExec=/usr/bin/vhidkey\nExec=/usr/bin/vhidkey --autostart\n"},
        {"/home/u/my build/vhidkey",
         "TryExec=/home/u/my build/vhidkey\nExec=\"/home/u/my build/vhidkey\" --autostart\n"},
        {"/opt/100%/vhidkey", "TryExec=/opt/100%/vhidkey\nExec=/opt/100%%/vhidkey --autostart\n"},
        // Quote-level escapes first, then the string-level escape of each backslash.
        {"/a\"$b/vhidkey", "TryExec=/a\"$b/vhidkey\nExec=\"/a\\\\\"\\\\$b/vhidkey\" --autostart\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CommandLines(row.command), row.lines) << row.command;
    }
    const std::string text =
        platform::AutostartEntryText("/usr/bin/vhidkey", platform::AutostartEntry::kAlone);
    // rfind with position 0 returns 0 only when the text begins with the header, so this checks
    // the first two lines.
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nNoDisplay=true\n"), std::string::npos);
    // Together with the next check, this means the kBesideService text is exactly the kAlone text
    // plus one appended line, and the two kinds differ in nothing else.
    EXPECT_EQ(text.find("X-systemd-skip"), std::string::npos);
    // Beside the user service, sessions run by the service manager leave it to the service.
    EXPECT_EQ(
        platform::AutostartEntryText("/usr/bin/vhidkey", platform::AutostartEntry::kBesideService),
        text + "X-systemd-skip=true\n");
}

// Members are built in declaration order. folder_ must come before dir_ and configHome_, which
// read its path. configHome_ points XDG_CONFIG_HOME into the temporary folder and restores it when
// the test ends.
class AutostartEntryTest : public ::testing::Test {
protected:
    fakes::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
    fakes::ScopedEnv configHome_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
    // The entry lives at <config home>/autostart/vhidkey.desktop.
    const fs::path entry_ = dir_ / "config" / "autostart" / "vhidkey.desktop";
};

TEST_F(AutostartEntryTest, TurningItOnWritesTheEntryAndOffRemovesIt) {
    EXPECT_EQ(platform::AutostartEntryPath(), entry_.string());
    EXPECT_FALSE(platform::AutostartEnabled());

    ASSERT_TRUE(platform::SetAutostart(true, "/usr/bin/vhidkey", kAlone));
    EXPECT_TRUE(platform::AutostartEnabled());
    EXPECT_EQ(ReadText(entry_), platform::AutostartEntryText("/usr/bin/vhidkey", kAlone));
    struct stat status {};
    ::stat(entry_.parent_path().c_str(), &status);
    // SetAutostart creates the autostart folder with mode 0700. Masking with 07777 drops the
    // file-type bits from st_mode.
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    ASSERT_TRUE(platform::SetAutostart(false, "/usr/bin/vhidkey", kAlone));
    EXPECT_FALSE(platform::AutostartEnabled());
    EXPECT_FALSE(fakes::Exists(entry_));
    // Off already: nothing to remove.
    EXPECT_TRUE(platform::SetAutostart(false, {}, kAlone));
}

// An entry that exists but carries Hidden=true or X-GNOME-Autostart-enabled=false reads as off.
// Turning autostart on replaces that entry with the program's own text.
TEST_F(AutostartEntryTest, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
    fs::create_directories(entry_.parent_path());
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        WriteText(entry_, std::string("[Desktop Entry]\nExec=vhidkey -hid\n") + off + "\n");
        EXPECT_FALSE(platform::AutostartEnabled()) << off;
    }
    ASSERT_TRUE(platform::SetAutostart(true, "/usr/bin/vhidkey", kAlone));
    EXPECT_TRUE(platform::AutostartEnabled());
}

TEST_F(AutostartEntryTest, AFailureIsTracedAndAnswered) {
    fakes::TraceCapture traces;
    // A regular file in place of the config folder makes creating config/autostart fail, so
    // SetAutostart returns false and traces the failure.
    WriteText(dir_ / "config", "a file where the folder belongs");
    EXPECT_FALSE(platform::SetAutostart(true, "/usr/bin/vhidkey", kAlone));
    EXPECT_FALSE(traces.Lines().empty());
    // An empty command is refused as well.
    EXPECT_FALSE(platform::SetAutostart(true, "", kAlone));
}

TEST_F(AutostartEntryTest, TheEntryNamesTheInstalledCommandThatLeadsToTheProgram) {
    const fs::path program = dir_ / "lib" / "vhidkey" / "vhidkey";
    fs::create_directories(program.parent_path());
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "other");
    WriteText(program, "");
    // bin/vhidkey is a relative symlink that resolves to the program. other/vhidkey is an
    // unrelated file with the same name.
    fs::create_symlink("../lib/vhidkey/vhidkey", dir_ / "bin" / "vhidkey");
    WriteText(dir_ / "other" / "vhidkey", "another program of the same name");
    const std::string bin = (dir_ / "bin").string();
    const std::string other = (dir_ / "other").string();

    // The search path "other:relative:bin" yields the bin link, not the program path. The
    // same-named file in other is passed over, and the relative entry does not get in the way.
    EXPECT_EQ(platform::CommandFor(program.string(), other + ":relative:" + bin),
              (dir_ / "bin" / "vhidkey").string());
    // When no directory on the search path leads to the program, the program's own path is used,
    // and the same holds for an empty search path.
    EXPECT_EQ(platform::CommandFor(program.string(), other), program.string());
    EXPECT_EQ(platform::CommandFor(program.string(), ""), program.string());
}

}  // namespace
