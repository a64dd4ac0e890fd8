// "Start with the desktop": the user service where a service manager answers, the autostart
// entry always (beside the service, left to it by sessions the manager runs), both off
// together; systemctl faked, as it answers and as it fails.
#include "platform/StartWithDesktop.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "fakes/ScopedEnv.h"
#include "fakes/TempFolder.h"
#include "fakes/TraceCapture.h"
#include "platform/AutostartEntry.h"

namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// systemctl --user as far as the choice sees it: answers `status`, and on success links or
// unlinks the service as enabling and disabling do.
struct FakeSystemctl {
    // The folder where a successful enable puts the unit's symlink and a successful disable
    // removes it.
    fs::path wants;
    // The exit status returned to every call; a nonzero value also skips the link change, as a
    // failed systemctl would.
    int status = 0;
    std::vector<Argv> calls;

    // Records every argv. Only when status is 0 and the last argument is the unit does it touch
    // the link. It picks enable by the second-to-last word and treats any other verb as disable.
    int operator()(const Argv& argv) {
        calls.push_back(argv);
        if (status == 0 && argv.back() == "vhidkey.service") {
            const std::string& verb = argv[argv.size() - 2];
            fs::create_directories(wants);
            if (verb == "enable") {
                // create_symlink does not need the target to exist, so only the link itself
                // appears in the temp folder.
                fs::create_symlink("/usr/lib/systemd/user/vhidkey.service", wants / argv.back());
            } else {
                fs::remove(wants / argv.back());
            }
        }
        return status;
    }
};

const Argv kEnable{"systemctl", "--user", "--quiet", "enable", "vhidkey.service"};
const Argv kDisable{"systemctl", "--user", "--quiet", "disable", "vhidkey.service"};

class StartWithDesktopTest : public ::testing::Test {
protected:
    // The user manager's private socket, as a running manager has it.
    void StartManager() {
        // Binds a socket at XDG_RUNTIME_DIR/systemd/private and closes it without unlinking,
        // leaving the file at the path a running user manager would have.
        fs::create_directories(dir_ / "run" / "systemd");
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (dir_ / "run" / "systemd" / "private").string();
        // Copies at most sizeof sun_path − 1 bytes, so the zero left by value-initializing the
        // address always ends the path.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    bool Set(bool enabled) {
        // std::ref passes the fixture's own systemctl_, so its recorded calls and link changes are
        // visible to the test afterwards.
        return platform::SetStartWithDesktop(enabled, "/usr/bin/vhidkey", std::ref(systemctl_));
    }
    std::string Entry() const { return fakes::ReadText(entry_).value_or(""); }

    fakes::TempFolder folder_;
    // A reference into folder_, which is declared first, so it is valid before the fields below
    // use it.
    const fs::path& dir_ = folder_.path();
    // Both environment overrides last for the fixture's lifetime, so every path under test lands
    // in the temp folder.
    fakes::ScopedEnv configHome_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
    fakes::ScopedEnv runtime_{"XDG_RUNTIME_DIR", (dir_ / "run").string()};
    const fs::path entry_ = dir_ / "config" / "autostart" / "vhidkey.desktop";
    FakeSystemctl systemctl_{
        dir_ / "config" / "systemd" / "user" / "vhidkey-keyboard.target.wants", 0, {}};
};

TEST_F(StartWithDesktopTest, OnEnablesTheServiceWhereAManagerRunsAndWritesTheEntryAlways) {
    const struct {
        const char* what;
        bool manager;
        int status;
        std::vector<Argv> calls;
        platform::AutostartEntry entry;
        bool serviceEnabled;
    } rows[] = {
        {"manager answers", true, 0, {kEnable}, platform::AutostartEntry::kBesideService, true},
        {"service not installed", true, 1, {kEnable}, platform::AutostartEntry::kAlone, false},
        {"no manager", false, 0, {}, platform::AutostartEntry::kAlone, false},
    };
    for (const auto& row : rows) {
        // Each row starts with no config or run folder, so the entry, link or manager socket from
        // an earlier row cannot carry over.
        fs::remove_all(dir_ / "config");
        fs::remove_all(dir_ / "run");
        if (row.manager) {
            StartManager();
        }
        systemctl_.status = row.status;
        systemctl_.calls.clear();
        // Set(true) succeeds in all three rows; only the systemctl calls, the entry kind and the
        // service link differ.
        EXPECT_TRUE(Set(true)) << row.what;
        EXPECT_EQ(systemctl_.calls, row.calls) << row.what;
        EXPECT_EQ(Entry(), platform::AutostartEntryText("/usr/bin/vhidkey", row.entry)) << row.what;
        EXPECT_EQ(platform::UserServiceEnabled(), row.serviceEnabled) << row.what;
        EXPECT_TRUE(platform::StartWithDesktopEnabled()) << row.what;
    }
}

TEST_F(StartWithDesktopTest, OffDisablesTheServiceAndRemovesTheEntry) {
    StartManager();
    ASSERT_TRUE(Set(true));
    systemctl_.calls.clear();
    ASSERT_TRUE(Set(false));
    EXPECT_EQ(systemctl_.calls, std::vector<Argv>{kDisable});
    EXPECT_FALSE(fakes::Exists(entry_));
    EXPECT_FALSE(platform::StartWithDesktopEnabled());

    // The entry alone (no manager when it was turned on): systemctl is left out.
    systemctl_.status = 1;
    // With status 1 the enable fails, so only the entry is written; turning it off then makes no
    // systemctl call at all.
    ASSERT_TRUE(Set(true));
    systemctl_.calls.clear();
    EXPECT_TRUE(Set(false));
    EXPECT_TRUE(systemctl_.calls.empty());
    EXPECT_FALSE(platform::StartWithDesktopEnabled());
}

TEST_F(StartWithDesktopTest, AServiceThatStaysEnabledIsAFailureAndStaysOn) {
    StartManager();
    ASSERT_TRUE(Set(true));
    systemctl_.status = 1;
    fakes::TraceCapture traces;
    // The disable fails and leaves the service link, so Set(false) reports failure and logs the
    // status. The feature stays on even though the entry is removed.
    EXPECT_FALSE(Set(false));
    EXPECT_TRUE(
        traces.Contains("autostart: systemctl --user disable vhidkey.service answered 1\n"));
    EXPECT_FALSE(fakes::Exists(entry_));
    EXPECT_TRUE(platform::UserServiceEnabled());
    EXPECT_TRUE(platform::StartWithDesktopEnabled());
}

}  // namespace
