/*
 * Tests DriverInstaller with a fake device lookup that fails a set number of times and a fake tool
 * runner that records each program and command line. Further tests cover which package file is
 * named, the x64/x86 folder choice, command-line splitting, RunAndWait with a real script, and
 * RemoveVirtualDevice with a missing tool. A temporary folder with a blank in its name checks the
 * quoting.
 */
#include "app/DriverInstall.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "WriteLog.h"

namespace {

namespace fs = std::filesystem;
using Call = std::pair<std::wstring, std::wstring>;

// This converts UTF-8 test paths into the wide strings the installer takes.
std::wstring Wide(const std::string& text) {
    return pugi::as_wide(text);
}

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the trailing XXXXXX with a unique suffix and creates the folder.
        char pattern[] = "/tmp/vhk driver XXXXXX";  // a blank, as in "Program Files"
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The device appears after `findsBefore` failed looks; every started tool is recorded.
class DriverInstallTest : public ::testing::Test {
protected:
    // The first failedLooks lookups fail; after that each lookup hands out a RecordingHidHandle on
    // log_. Every tool start returns toolStarts.
    DriverInstaller Installer(int failedLooks, bool toolStarts) {
        failedLooks_ = failedLooks;
        return DriverInstaller(
            device_,
            [this](std::unique_ptr<platform::IHidHandle>& handle) {
                ++looks_;
                if (looks_ <= failedLooks_) {
                    return false;
                }
                handle = std::make_unique<RecordingHidHandle>(log_);
                return true;
            },
            [this, toolStarts](const std::wstring& program, const std::wstring& commandLine) {
                calls_.emplace_back(program, commandLine);
                return toolStarts;
            },
            Wide(folder_.path()));
    }
    std::wstring Folder() const { return Wide(folder_.path()); }

    TempFolder folder_;
    std::shared_ptr<WriteLog> log_ = std::make_shared<WriteLog>();
    VHidev device_;
    int failedLooks_ = 0;
    int looks_ = 0;
    std::vector<Call> calls_;
};

// The first lookup succeeds, so the tool is never run.
TEST_F(DriverInstallTest, PresentDeviceIsOpenedWithoutStartingTheTool) {
    EXPECT_TRUE(Installer(0, true).InstallDrivers({}));
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(device_.HasHandle());
}

// Trace: lookup 1 fails, so the tool removes and then installs, and lookup 2 succeeds. That makes
// two looks and two calls.
TEST_F(DriverInstallTest, MissingDeviceIsRemovedThenInstalledWithTheExactCommandLines) {
    EXPECT_TRUE(Installer(1, true).InstallDrivers({}));
    const std::wstring tool = Folder() + L"/devcon.exe";
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0], Call(tool, L" remove root\\vhidev"));
    EXPECT_EQ(calls_[1], Call(tool, L" install \"" + Folder() + L"/vhidev.inf\" root\\vhidev"));
    EXPECT_EQ(looks_, 2);
    EXPECT_TRUE(device_.HasHandle());
}

// Both tool calls are still attempted, but with a failed start the installer returns before
// looking again.
TEST_F(DriverInstallTest, ToolThatCannotStartGivesFalseWithoutASecondLook) {
    EXPECT_FALSE(Installer(5, false).InstallDrivers({}));
    EXPECT_EQ(calls_.size(), 2u);
    EXPECT_EQ(looks_, 1);
    EXPECT_FALSE(device_.HasHandle());
}

// Five failures are queued, but only two lookups happen: one before the tool runs and one after.
TEST_F(DriverInstallTest, DeviceStillMissingAfterTheToolGivesFalse) {
    EXPECT_FALSE(Installer(5, true).InstallDrivers({}));
    EXPECT_EQ(looks_, 2);
    EXPECT_FALSE(device_.HasHandle());
}

// The removal still runs the tool from the installer's own folder; only the install takes the
// given folder.
TEST_F(DriverInstallTest, GivenFolderServesTheInstallButTheRemovalUsesTheDriverFolder) {
    Installer(1, true).InstallDrivers(L"/elsewhere");
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0].first, Folder() + L"/devcon.exe");
    EXPECT_EQ(calls_[1],
              Call(L"/elsewhere/devcon.exe", L" install \"/elsewhere/vhidev.inf\" root\\vhidev"));
}

struct PackageCase {
    const char* name;
    bool preferredAsFile;
    bool preferredAsDirectory;
    const wchar_t* package;
};

class PackageChoiceTest : public DriverInstallTest,
                          public ::testing::WithParamInterface<PackageCase> {};

// A folder named like the preferred package does not count as the package, so the fallback is
// named instead.
TEST_P(PackageChoiceTest, NamesThePackageThatIsThere) {
    const PackageCase& c = GetParam();
    std::ofstream(folder_.path() + "/vhidev.inf") << "fallback";
    if (c.preferredAsFile) {
        std::ofstream(folder_.path() + "/vhidflt.inf") << "preferred";
    }
    if (c.preferredAsDirectory) {
        fs::create_directory(folder_.path() + "/vhidflt.inf");
    }
    Installer(1, true).InstallDrivers({});
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[1].second, L" install \"" + Folder() + c.package + L"\" root\\vhidev");
}

INSTANTIATE_TEST_SUITE_P(
    Packages, PackageChoiceTest,
    ::testing::Values(PackageCase{"OnlyFallback", false, false, L"/vhidev.inf"},
                      PackageCase{"Preferred", true, false, L"/vhidflt.inf"},
                      PackageCase{"PreferredIsADirectory", false, true, L"/vhidev.inf"}),
    [](const auto& info) { return std::string(info.param.name); });

// This pairs each bitness flag with its subfolder under the given base.
TEST(DriverFolderTest, SixtyFourBitSystemsUseX64) {
    EXPECT_EQ(DriverFolderFor(L"/usr/lib/vhk", true), L"/usr/lib/vhk/driver/x64");
    EXPECT_EQ(DriverFolderFor(L"/usr/lib/vhk", false), L"/usr/lib/vhk/driver/x86");
    if (sizeof(void*) == 8) {
        EXPECT_TRUE(IsSystem64Bit());  // a 64-bit build runs on a 64-bit system only
    }
}

// A leading blank yields no empty argument, quotes keep blanks and yield an empty argument when
// empty, backslashes pass through, and blanks alone yield nothing.
TEST(SplitCommandLineTest, QuotesGroupBlanksAndBackslashesStay) {
    EXPECT_EQ(SplitCommandLine(L" install \"/tmp/a b/vhidev.inf\" root\\vhidev"),
              (std::vector<std::string>{"install", "/tmp/a b/vhidev.inf", "root\\vhidev"}));
    EXPECT_EQ(SplitCommandLine(L" remove root\\vhidev"),
              (std::vector<std::string>{"remove", "root\\vhidev"}));
    EXPECT_EQ(SplitCommandLine(L"  \"\"  x"), (std::vector<std::string>{"", "x"}));
    EXPECT_TRUE(SplitCommandLine(L"   ").empty());
}

// The script sleeps before writing, so finding the file proves RunAndWait waited. "$HOME;"
// arriving unchanged shows no shell expanded it.
TEST(RunAndWaitTest, StartsTheProgramWithoutAShellAndWaitsForItsEnd) {
    TempFolder folder;
    const std::string tool = folder.path() + "/devcon.exe";
    const std::string out = folder.path() + "/arguments";
    std::ofstream(tool) << "#!/bin/sh\nsleep 0.2\nprintf '%s\\n' \"$@\" > '" << out << "'\n";
    ::chmod(tool.c_str(), 0755);
    ASSERT_TRUE(RunAndWait(
        Wide(tool), L" install \"" + Wide(folder.path()) + L"/vhidev.inf\" root\\vhidev $HOME;"));
    std::ifstream written(out);  // there already: the call waited for the end
    std::vector<std::string> lines;
    for (std::string line; std::getline(written, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"install", folder.path() + "/vhidev.inf",
                                               "root\\vhidev", "$HOME;"}));
}

// Both an empty program path and one that does not exist make RunAndWait return false.
TEST(RunAndWaitTest, MissingOrEmptyProgramIsNotStarted) {
    EXPECT_FALSE(RunAndWait(L"", L" remove root\\vhidev"));
    EXPECT_FALSE(RunAndWait(L"/nonexistent/devcon.exe", L" remove root\\vhidev"));
}

}  // namespace

namespace {

TEST(ProcessDriverInstallTest, MissingToolIsNotStarted) {
    EXPECT_FALSE(RemoveVirtualDevice(L"/nonexistent/driver/x64"));
}

}  // namespace
