#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace blackbox {
namespace {

namespace fs = std::filesystem;

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment,
            const std::string& errorFile, const std::string& outputFile = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto argv = Pointers(arguments);
    auto envp = Pointers(environment);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// The environment of this process without the variables a run sets itself.
std::vector<std::string> BaseEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("VHID_ROOT=", 0) != 0 && text.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
            text.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            environment.push_back(text);
        }
    }
    return environment;
}

void Stop(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

ProgramRun::ProgramRun() {
    char pattern[] = "/tmp/vhk-blackbox-XXXXXX";
    folder_ = mkdtemp(pattern) ? pattern : "";
    root_ = folder_ + "/root";
    program_ = folder_ + "/program";
    fs::create_directories(program_);
    fs::create_directories(folder_ + "/run");
    fs::copy_file(VHIDKEY_PATH, program_ + "/vhidkey");
    fs::copy_file(std::string(VHK_PROGRAM_DIR) + "/config.xml", program_ + "/config.xml");
    fs::create_directory_symlink(std::string(VHK_PROGRAM_DIR) + "/uires", program_ + "/uires");
}

ProgramRun::~ProgramRun() {
    Stop(programPid_);
    Stop(simulator_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void ProgramRun::WriteProgramFile(const std::string& name, const std::string& content) {
    std::ofstream(program_ + "/" + name) << content;
}

std::string ProgramRun::ReadProgramFile(const std::string& name) const {
    return ReadAll(program_ + "/" + name);
}

bool ProgramRun::StartSimulator(const std::string& firmware) {
    simulator_ = Spawn({VHIDSIM_PATH, "--root", root_, "--config", program_ + "/config.xml",
                        "--firmware", firmware},
                       BaseEnvironment(), folder_ + "/simulator.log");
    return simulator_ > 0 && WaitFor([this] { return Control("status").has_value(); });
}

std::vector<std::string> ProgramRun::ProgramEnvironment() const {
    std::vector<std::string> environment = BaseEnvironment();
    environment.push_back("VHID_ROOT=" + root_);
    environment.push_back("XDG_RUNTIME_DIR=" + folder_ + "/run");
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    return environment;
}

bool ProgramRun::StartProgram() {
    programPid_ = Spawn({program_ + "/vhidkey"}, ProgramEnvironment(), folder_ + "/program.log");
    return programPid_ > 0;
}

ProgramRun::CommandRun ProgramRun::RunCommand(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{program_ + "/vhidkey"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string out = folder_ + "/command.out";
    const std::string err = folder_ + "/command.err";
    pid_t pid = Spawn(argv, ProgramEnvironment(), err, out);
    CommandRun run;
    int status = 0;
    const bool ended = pid > 0 && WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

bool ProgramRun::ProgramRunning() {
    if (programExit_) {
        return false;
    }
    int status = 0;
    if (programPid_ <= 0 || waitpid(programPid_, &status, WNOHANG) != programPid_) {
        return programPid_ > 0;
    }
    programExit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    programPid_ = -1;
    return false;
}

std::optional<int> ProgramRun::WaitProgramExit() {
    WaitFor([this] { return !ProgramRunning(); });
    return programExit_;
}

std::string ProgramRun::ProgramErrors() const {
    return ReadAll(folder_ + "/program.log");
}

std::optional<std::vector<std::string>> ProgramRun::Control(const std::string& command) const {
    const std::string line =
        std::string(VHIDSIM_CTL_PATH) + " --root " + root_ + " " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    std::vector<std::string> lines;
    char buffer[1024];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
        std::string text = buffer;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        lines.push_back(text);
    }
    const int status = pipe ? pclose(pipe) : -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return lines;
}

std::vector<KeyboardRecord> ProgramRun::KeyboardRecords() const {
    static const std::regex pattern(
        R"re("seq":(\d+),"t":(\d+).*"request":"(\w+)","bytes":"([0-9a-f ]*)","accepted":(true|false))re");
    std::vector<KeyboardRecord> records;
    for (const std::string& line : Control("read keyboard").value_or(std::vector<std::string>{})) {
        std::smatch match;
        if (std::regex_search(line, match, pattern)) {
            records.push_back({std::stoll(match[1]), std::stoll(match[2]), match[3], match[4],
                               match[5] == "true"});
        }
    }
    return records;
}

std::vector<std::string> ProgramRun::FilterRecords() const {
    return Control("read filter").value_or(std::vector<std::string>{});
}

}  // namespace blackbox
