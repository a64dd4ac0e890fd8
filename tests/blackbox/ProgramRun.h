#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace blackbox {

// Generous: these bound waits for something that should happen soon, never a speed.
constexpr std::chrono::seconds kPatience{20};
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);

// One report the simulated keyboard received, from its records.
struct KeyboardRecord {
    int64_t seq = 0;
    int64_t t = 0;        // milliseconds since the simulator started
    std::string request;  // "set_feature", "get_feature", "write"
    std::string bytes;    // "07 ff ff 00 05 02 00 00"
    bool accepted = false;
};

// One run of the built program against the simulator, each as its own process, in a
// temporary folder of their own: the simulator's root, a private runtime folder, a private
// configuration folder (XDG_CONFIG_HOME) holding the user's data folder, and a program folder
// with a copy of the program, its configuration and its resources.
class ProgramRun {
public:
    ProgramRun();
    // Ends both processes (the program first) and removes the folder.
    ~ProgramRun();

    // Puts a file into the program folder before the start (a data file: what an older run
    // left there).
    void WriteProgramFile(const std::string& name, const std::string& content);
    std::string ReadProgramFile(const std::string& name) const;
    // The program folder and everything in it read-only, as an installed one is.
    void MakeProgramFolderReadOnly();
    // The user's data folder, where the program keeps its settings.
    std::string DataFolder() const;
    // False when the file or its folders could not be made or given to the run's user.
    bool WriteDataFile(const std::string& name, const std::string& content);
    std::string ReadDataFile(const std::string& name) const;

    // Before the starts: the simulator and the program run as `uid` (and its group id) with
    // a home folder of their own and no XDG_CONFIG_HOME, as a user logged in. False when this
    // process cannot take another user's id.
    bool RunAs(uid_t uid);

    // Before a start or a command line: `name` set to `value` in the program's environment, or
    // taken out of it when there is no value; it stays so for the later ones.
    void SetProgramEnvironment(const std::string& name, std::optional<std::string> value);

    const std::string& root() const { return root_; }
    const std::string& programDir() const { return program_; }
    const std::string& folder() const { return folder_; }
    // The run's XDG_CONFIG_HOME (the user's configuration folder).
    const std::string& configHome() const { return configHome_; }

    bool StartSimulator(const std::string& firmware = "1.0");
    bool StartProgram();
    // The program run once with `arguments`, as a later start or an option line runs it, to
    // its end (killed after the patience: exit code 128 + 9).
    struct CommandRun {
        int exitCode = -1;
        std::string out;
        std::string err;
    };
    CommandRun RunCommand(const std::vector<std::string>& arguments) const;
    // Ends the program as a session does (SIGTERM) and waits for it.
    void StopProgram();
    // The program's exit code once it ended by itself, or nothing when it still runs after
    // the patience.
    std::optional<int> WaitProgramExit();
    bool ProgramRunning();
    // Sends a signal to the running program (SIGSTOP to pause it, SIGKILL to crash it).
    bool SignalProgram(int signal) const;
    std::string ProgramErrors() const;

    // The answer lines of a vhidsim-ctl command; nothing on failure.
    std::optional<std::vector<std::string>> Control(const std::string& command) const;
    std::vector<KeyboardRecord> KeyboardRecords() const;
    // The filter driver's records as JSON lines.
    std::vector<std::string> FilterRecords() const;

private:
    pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment,
                const std::string& errorFile, const std::string& outputFile = "/dev/null") const;
    std::vector<std::string> ProgramEnvironment() const;
    // Files the run makes for the program belong to the user it runs as.
    bool GiveToUser(const std::string& path) const;

    std::string folder_;
    std::string root_;
    std::string program_;
    std::string configHome_;
    std::optional<uid_t> user_;
    std::map<std::string, std::optional<std::string>> environment_;
    pid_t simulator_ = -1;
    pid_t programPid_ = -1;
    std::optional<int> programExit_;
};

// The feature reports among the records.
std::vector<KeyboardRecord> SetFeatures(const std::vector<KeyboardRecord>& records);
// The program has sent the start-up lighting and the delayed effect report after it.
bool StartedUp(const ProgramRun& run);

}  // namespace blackbox
