/*
 * Runs the command-line options that need no devices. RunCommand answers help, version and refused
 * lines itself and hands the profile commands to RunProfileCommand. That function takes the
 * single-instance lock in command mode. When an instance already runs, it sends the request line
 * and prints the decoded answer; otherwise it prepares and locks the data folder, opens the
 * profile store and carries the command out on the files directly.
 */
#include "app/CommandRun.h"

#include <cstdio>

#include "app/DataFolderLock.h"
#include "app/InstanceCommands.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "profiles/DataFolderStart.h"
#include "profiles/ProfileStore.h"
#include "ui/kit/SApplication.h"
#include "ui/main/InstanceMark.h"

namespace {

// The instance name from the resources, as the running instance reads it.
std::wstring ReadInstanceName(const std::wstring& programDirectory) {
    EnterProgramDirectory(programDirectory);
    kit::SApplication app(L"uires");
    app.LoadUiDef(L"uidef:xml_init");
    return InstanceName(app);
}

int Print(const CommandAnswer& answer) {
    // Success goes to standard output and every other code to standard error; the code is returned
    // as the exit status.
    std::fputs(answer.text.c_str(), answer.exitCode == kExitDone ? stdout : stderr);
    return answer.exitCode;
}

int RunProfileCommand(const ProgramCommand& command, const std::wstring& programDirectory) {
    SingleInstance instance;
    const SingleInstance::Role role =
        instance.Acquire(ReadInstanceName(programDirectory), SingleInstance::Mode::kCommand);
    // Both roles mean another process holds the lock, so it is asked; an empty or malformed reply
    // ends with status 1.
    if (role == SingleInstance::Role::kLater || role == SingleInstance::Role::kUnanswered) {
        const auto bytes = instance.Ask(RequestLine(command));
        const auto answer = bytes ? DecodeAnswer(*bytes) : std::nullopt;
        if (!answer) {
            std::fputs("vhidkey: the running instance did not answer\n", stderr);
            return 1;
        }
        return Print(*answer);
    }
    // No instance runs; while this process holds the locks, none can start and use the files.
    const std::wstring dataFolder = PrepareDataFolder(programDirectory);
    if (dataFolder.empty()) {
        std::fputs("vhidkey: no data folder (no home folder known)\n", stderr);
        return 1;
    }
    FolderLock dataLock;
    // The role decides whether the data-folder lock may wait and whether a lock that cannot be
    // made is tolerated.
    if (!LockDataFolder(dataLock, dataFolder, role)) {
        return 1;
    }
    ProfileStore store(dataFolder);
    if (const ProfileError error = store.Open(); error != ProfileError::kNone) {
        std::fprintf(stderr, "vhidkey: %s\n", ProfileErrorText(error));
        return 1;
    }
    // Here the switch writes the store directly, and Running::kNo makes the answer say the next
    // start uses the profile.
    return Print(CarryOut(
        command, store, [&store](const std::wstring& name) { return store.Switch(name); },
        Running::kNo));
}

}  // namespace

int RunCommand(const ProgramCommand& command, const std::wstring& programDirectory) {
    switch (command.kind) {
        case ProgramCommand::Kind::kHelp:
            std::fputs(UsageText().c_str(), stdout);
            return kExitDone;
        case ProgramCommand::Kind::kVersion:
            std::printf("vhidkey %s\n", VHK_VERSION);
            return kExitDone;
        case ProgramCommand::Kind::kBad:
            std::fprintf(stderr, "vhidkey: %s\nTry 'vhidkey --help'.\n", command.problem.c_str());
            return kExitRefused;
        default:
            return RunProfileCommand(command, programDirectory);
    }
}
