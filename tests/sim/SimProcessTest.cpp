// vhidsim and vhidsim-ctl as programs: start, refusal of a folder in use, clean stop on a
// signal, and the command-line client.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "SimFixture.h"

// Passed to posix_spawn so that the child inherits this process's environment, VHID_ROOT included.
extern char** environ;

namespace sim::testing {
namespace {

bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// argv points into `arguments`, which outlives the call; posix_spawn does not search PATH, so
// argv[0] must be a path.
pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The exit code, or 128 + the signal that ended it.
int WaitExit(pid_t pid) {
    // -1 when waitpid fails, which no real exit code or 128 + signal can be.
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct CommandResult {
    int exitCode;
    std::string output;
};

// Arguments are joined unquoted, so the shell splits them, and quoting such as "Left Ctrl" must be
// written by the caller; stderr is thrown away.
CommandResult RunCtl(const std::string& root, const std::string& arguments) {
    const std::string command =
        std::string(VHIDSIM_CTL_PATH) + " --root " + root + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    const int status = pipe ? pclose(pipe) : -1;
    // A failed popen, or a client ended by a signal, gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class SimProcessTest : public ::testing::TestWithParam<int> {
protected:
    // config_ is built from folder_, which is declared before it, so the path is ready here.
    void SetUp() override {
        std::ofstream(config_) << "<?xml version=\"1.0\"?>\n"
                                  "<local language=\"en\" />\n"
                                  "<usb vid=\"1a2c\" pid=\"0e24\" interface=\"1\" "
                                  "subdevice=\"2\" />\n";
    }
    pid_t StartSimulator() {
        // Firmware 2.3 is what "status" is later expected to report.
        return Spawn({VHIDSIM_PATH, "--root", root(), "--config", config_, "--firmware", "2.3"});
    }
    // The test never creates this folder; RefusesBadStartOptions expects it not to exist after a
    // refused start.
    std::string root() const { return folder_.path() + "/root"; }
    std::vector<std::string> Sockets() const {
        return {root() + "/vhidflt", root() + "/control", root() + "/hid/keyboard-if1.sock",
                root() + "/hid/vhidev.sock"};
    }

    TempFolder folder_;
    const std::string config_ = folder_.path() + "/config.xml";
};

TEST_P(SimProcessTest, ServesItsFolderAloneAndCleansUpOnASignal) {
    const pid_t simulator = StartSimulator();
    ASSERT_GT(simulator, 0);
    // vhidflt's appearance is taken as a sign of readiness; the other sockets are checked straight
    // after.
    ASSERT_TRUE(WaitFor([&] { return Exists(root() + "/vhidflt"); }));
    for (const std::string& socket : Sockets()) {
        EXPECT_TRUE(Exists(socket)) << socket;
    }

    const pid_t intruder = StartSimulator();
    ASSERT_GT(intruder, 0);
    // A second simulator on the same root exits with 1 and leaves the first one's socket in place.
    EXPECT_EQ(WaitExit(intruder), 1);
    EXPECT_TRUE(Exists(root() + "/vhidflt"));

    const CommandResult status = RunCtl(root(), "status");
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_NE(status.output.find("\"firmware\":\"2.3\""), std::string::npos) << status.output;

    // Both SIGTERM and SIGINT must give exit code 0 and remove every socket.
    ASSERT_EQ(kill(simulator, GetParam()), 0);
    EXPECT_EQ(WaitExit(simulator), 0);
    for (const std::string& socket : Sockets()) {
        EXPECT_FALSE(Exists(socket)) << socket;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SimProcessTest, ::testing::Values(SIGTERM, SIGINT));

TEST(SimProcessArgumentsTest, RefusesBadStartOptions) {
    TempFolder folder;
    const std::string root = folder.path() + "/root";
    // Bad options exit with 2, and the missing config stops the start before root is created.
    EXPECT_EQ(WaitExit(Spawn({VHIDSIM_PATH, "--bogus"})), 2);
    EXPECT_EQ(WaitExit(Spawn({VHIDSIM_PATH, "--root", root, "--config", root + "/missing.xml"})),
              2);
    EXPECT_FALSE(Exists(root));
}

TEST(SimCtlTest, PrintsAnswersAndFailsOnErrors) {
    RunningSimulator sim;
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(RunCtl(sim.root(), "tap \"Left Ctrl\"").exitCode, 0);
    const CommandResult system = RunCtl(sim.root(), "read system");
    EXPECT_EQ(system.exitCode, 0);
    EXPECT_NE(system.output.find("\"key\":\"Left Ctrl\""), std::string::npos) << system.output;
    // An unknown key, an unaccepted firmware value, and a root with no simulator each make the
    // client exit with 1.
    EXPECT_EQ(RunCtl(sim.root(), "tap NoSuchKey").exitCode, 1);
    EXPECT_EQ(RunCtl(sim.root(), "firmware 1.300").exitCode, 1);
    EXPECT_EQ(RunCtl(sim.root() + "/nothing", "status").exitCode, 1);
}

}  // namespace
}  // namespace sim::testing
