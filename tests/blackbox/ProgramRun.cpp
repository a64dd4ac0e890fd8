/*
 * Runs the built program and a keyboard simulator as child processes inside a private temporary
 * folder, and reads back what the simulator recorded. The constructor lays out the folder with a
 * copy of the program, its configuration and a link to its resources. RunAs, if used, must come
 * before any start, because it moves the configuration home and makes every later Spawn go through
 * setpriv. The program's environment is this process's environment without the variables the run
 * sets, plus the run's settings and the SetProgramEnvironment overrides. Control shells out to the
 * simulator's control tool, and KeyboardRecords parses its answer lines with a regex.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The array ends with nullptr, as argv and envp require. The pointers stay valid only while
// `strings` lives and is not resized; the by-value copies in SpawnProcess last through the
// posix_spawn call.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

pid_t SpawnProcess(std::vector<std::string> arguments, std::vector<std::string> environment,
                   const std::string& errorFile, const std::string& outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens these files before exec. O_TRUNC makes each spawn start its files empty.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto argv = Pointers(arguments);
    auto envp = Pointers(environment);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a full path. It returns an error number
    // rather than -1, and any nonzero result is mapped to -1 here.
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// The command line that runs `arguments` as the user `uid` of the group of the same id, with no
// other groups.
std::vector<std::string> AsUser(uid_t uid, std::vector<std::string> arguments) {
    // Example: uid 1001 with {"/bin/true"} becomes {SETPRIV_PATH, "--reuid=1001", "--regid=1001",
    // "--clear-groups", "--", "/bin/true"}.
    const std::string id = std::to_string(uid);
    arguments.insert(arguments.begin(),
                     {SETPRIV_PATH, "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    return arguments;
}

// The environment of this process without the variables a run sets itself, with `settings`
// ("NAME=value") in their place.
std::vector<std::string> Environment(const std::vector<std::string>& settings = {}) {
    static const char* const kSetByTheRun[] = {
        "VHID_ROOT=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "QT_QPA_PLATFORM="};
    const auto replaced = [&settings](const std::string& entry) {
        // The name keeps its '=', so a setting "HOME=/x" replaces "HOME=..." but not
        // "HOMEPATH=...", which does not start with "HOME=".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(std::begin(kSetByTheRun), std::end(kSetByTheRun),
                           [&name](const char* set) { return name == set; }) ||
               std::any_of(settings.begin(), settings.end(),
                           [&name](const std::string& set) { return set.rfind(name, 0) == 0; });
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (!replaced(*entry)) {
            environment.push_back(*entry);
        }
    }
    // Settings are appended after the filtering, so each is the only entry for its name.
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

void Stop(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    // The child gets SIGTERM, then up to 200 polls of 50 ms (10 s) to end. If it is still running
    // after that, it gets SIGKILL and a blocking wait, so no zombie is left.
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Resetting to -1 makes a second Stop a no-op, for example the destructor after StopProgram.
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
        // The condition is checked before the deadline, so it runs at least once even with a zero
        // limit. It is then polled every 20 ms.
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

ProgramRun::ProgramRun() {
    // mkdtemp replaces the XXXXXX in `pattern` itself and creates the folder with mode 0700.
    char pattern[] = "/tmp/vhk-blackbox-XXXXXX";
    folder_ = mkdtemp(pattern) ? pattern : "";
    root_ = folder_ + "/root";
    program_ = folder_ + "/program";
    configHome_ = folder_ + "/config";
    fs::create_directories(program_);
    fs::create_directories(folder_ + "/run");
    // These copies are what WriteProgramFile and MakeProgramFolderReadOnly change. uires is only
    // linked.
    fs::copy_file(VHIDKEY_PATH, program_ + "/vhidkey");
    fs::copy_file(std::string(VHK_PROGRAM_DIR) + "/config.xml", program_ + "/config.xml");
    fs::create_directory_symlink(std::string(VHK_PROGRAM_DIR) + "/uires", program_ + "/uires");
}

ProgramRun::~ProgramRun() {
    // The program is stopped before the simulator.
    Stop(programPid_);
    Stop(simulator_);
    std::error_code ignored;
    // Write permission comes back first so remove_all can delete the entries of a folder made
    // read-only. Errors are ignored here.
    fs::permissions(program_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
}

void ProgramRun::WriteProgramFile(const std::string& name, const std::string& content) {
    std::ofstream(program_ + "/" + name) << content;
}

std::string ProgramRun::ReadProgramFile(const std::string& name) const {
    return ReadAll(program_ + "/" + name);
}

void ProgramRun::MakeProgramFolderReadOnly() {
    constexpr auto kWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& entry : fs::directory_iterator(program_)) {
        // Symlinks are skipped because fs::permissions follows them by default and would change
        // the linked resource folder.
        if (!entry.is_symlink()) {
            fs::permissions(entry.path(), kWrite, fs::perm_options::remove);
        }
    }
    fs::permissions(program_, kWrite, fs::perm_options::remove);
}

std::string ProgramRun::DataFolder() const {
    return configHome_ + "/vhidkey";
}

bool ProgramRun::WriteDataFile(const std::string& name, const std::string& content) {
    const std::string path = DataFolder() + "/" + name;
    std::error_code error;
    fs::create_directories(DataFolder(), error);
    std::ofstream(path) << content;
    // Each folder level is given to the user, not only the file. Without a user, GiveToUser is
    // true.
    return !error && GiveToUser(configHome_) && GiveToUser(DataFolder()) && GiveToUser(path);
}

std::string ProgramRun::ReadDataFile(const std::string& name) const {
    return ReadAll(DataFolder() + "/" + name);
}

bool ProgramRun::RunAs(uid_t uid) {
    // The probe runs /bin/true under setpriv. A nonzero exit means this process cannot take the
    // id, and nothing is changed.
    const pid_t probe =
        SpawnProcess(AsUser(uid, {"/bin/true"}), Environment(), "/dev/null", "/dev/null");
    int status = 0;
    if (probe <= 0 || waitpid(probe, &status, 0) != probe || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return false;
    }
    user_ = uid;
    configHome_ = folder_ + "/home/.config";
    fs::create_directories(folder_ + "/home");
    fs::create_directories(root_);
    // The user passes through the run's folder to the program, the simulator and its own.
    fs::permissions(folder_, fs::perms(0755));
    return GiveToUser(folder_ + "/home") && GiveToUser(root_) && GiveToUser(folder_ + "/run");
}

bool ProgramRun::GiveToUser(const std::string& path) const {
    // chown uses the uid as both owner and group, matching --regid in AsUser.
    return !user_ || ::chown(path.c_str(), *user_, *user_) == 0;
}

pid_t ProgramRun::Spawn(std::vector<std::string> arguments, std::vector<std::string> environment,
                        const std::string& errorFile, const std::string& outputFile) const {
    return SpawnProcess(user_ ? AsUser(*user_, std::move(arguments)) : std::move(arguments),
                        std::move(environment), errorFile, outputFile);
}

bool ProgramRun::StartSimulator(const std::string& firmware) {
    simulator_ = Spawn({VHIDSIM_PATH, "--root", root_, "--config", program_ + "/config.xml",
                        "--firmware", firmware},
                       Environment(), folder_ + "/simulator.log");
    // The simulator counts as ready once its control tool answers "status" successfully.
    return simulator_ > 0 && WaitFor([this] { return Control("status").has_value(); });
}

std::vector<std::string> ProgramRun::ProgramEnvironment() const {
    std::vector<std::string> settings = {
        "VHID_ROOT=" + root_, "XDG_RUNTIME_DIR=" + folder_ + "/run", "QT_QPA_PLATFORM=offscreen"};
    // Another user finds its configuration folder in its home, as a logged-in user does.
    settings.push_back(user_ ? "HOME=" + folder_ + "/home" : "XDG_CONFIG_HOME=" + configHome_);
    for (const auto& [name, value] : environment_) {
        // An override replaces a run setting of the same name. A name without a value is pushed as
        // "NAME=" so that Environment drops the inherited variable.
        std::erase_if(settings, [&name](const std::string& entry) {
            return entry.rfind(name + "=", 0) == 0;
        });
        settings.push_back(name + "=" + value.value_or(""));
    }
    std::vector<std::string> environment = Environment(settings);
    // A variable without a value is not set at all.
    std::erase_if(environment, [this](const std::string& entry) {
        const auto found = environment_.find(entry.substr(0, entry.find('=')));
        return found != environment_.end() && !found->second;
    });
    return environment;
}

void ProgramRun::SetProgramEnvironment(const std::string& name, std::optional<std::string> value) {
    environment_[name] = std::move(value);
}

bool ProgramRun::StartProgram() {
    // This clears the previous run's exit code, which ProgramRunning would otherwise report.
    programExit_.reset();
    programPid_ = Spawn({program_ + "/vhidkey"}, ProgramEnvironment(), folder_ + "/program.log");
    return programPid_ > 0;
}

ProgramRun::CommandRun ProgramRun::RunCommand(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{program_ + "/vhidkey"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string out = folder_ + "/command.out";
    const std::string err = folder_ + "/command.err";
    const pid_t pid = Spawn(argv, ProgramEnvironment(), err, out);
    int status = 0;
    // The child is reaped inside WaitFor. On timeout it is killed, giving exit code 128 + 9 = 137.
    const bool ended = pid > 0 && WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // command.out and command.err are overwritten by each command.
    return CommandRun{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                      ReadAll(out), ReadAll(err)};
}

void ProgramRun::StopProgram() {
    Stop(programPid_);
}

bool ProgramRun::ProgramRunning() {
    // Once the program is reaped, its exit code is cached, because waitpid cannot report it twice.
    if (programExit_) {
        return false;
    }
    int status = 0;
    // WNOHANG returns 0 while the child runs, giving true. A pid of -1 means it was never started
    // or was stopped, giving false.
    if (programPid_ <= 0 || waitpid(programPid_, &status, WNOHANG) != programPid_) {
        return programPid_ > 0;
    }
    // Example: a program killed by SIGKILL records 128 + 9 = 137.
    programExit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    programPid_ = -1;
    return false;
}

bool ProgramRun::SignalProgram(int signal) const {
    return programPid_ > 0 && kill(programPid_, signal) == 0;
}

std::optional<int> ProgramRun::WaitProgramExit() {
    // The timeout result is ignored. programExit_ stays empty if the program still runs.
    WaitFor([this] { return !ProgramRunning(); });
    return programExit_;
}

std::string ProgramRun::ProgramErrors() const {
    return ReadAll(folder_ + "/program.log");
}

std::optional<std::vector<std::string>> ProgramRun::Control(const std::string& command) const {
    // The command goes through the shell unquoted, so "read keyboard" becomes two arguments. The
    // tool's stderr is discarded.
    const std::string line =
        std::string(VHIDSIM_CTL_PATH) + " --root " + root_ + " " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    std::vector<std::string> lines;
    char buffer[1024];
    // A line longer than 1023 bytes is split across several entries.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
        std::string text = buffer;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        lines.push_back(text);
    }
    const int status = pipe ? pclose(pipe) : -1;
    // Any exit other than a normal exit with 0 gives nothing, even when some lines were read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return lines;
}

std::vector<KeyboardRecord> ProgramRun::KeyboardRecords() const {
    // Lines that do not match are skipped. Example:
    // {"seq":3,"t":1200,...,"request":"set_feature","bytes":"07 ff ff 00 05 02 00
    // 00","accepted":true} gives {3, 1200, "set_feature", "07 ff ff 00 05 02 00 00", true}.
    static const std::regex pattern(
        R"re("seq":(\d+),"t":(\d+).*"request":"(\w+)","bytes":"([0-9a-f ]*)","accepted":(true|false))re");
    std::vector<KeyboardRecord> records;
    // A failed Control call gives no records rather than an error.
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

std::vector<KeyboardRecord> SetFeatures(const std::vector<KeyboardRecord>& records) {
    std::vector<KeyboardRecord> sets;
    std::copy_if(records.begin(), records.end(), std::back_inserter(sets),
                 [](const KeyboardRecord& record) { return record.request == "set_feature"; });
    return sets;
}

bool StartedUp(const ProgramRun& run) {
    // Four set_feature reports cover the version query, the lighting, the side report and the
    // delayed report that ProgramTest expects.
    return SetFeatures(run.KeyboardRecords()).size() >= 4;
}

}  // namespace blackbox
