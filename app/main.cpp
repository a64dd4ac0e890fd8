#include "app/CommandLine.h"
#include "app/CommandRun.h"
#include "app/ProgramShell.h"
#include "app/Startup.h"
#include "platform/ProgramDir.h"

int main(int argc, char** argv) {
    // The command line as given, before the toolkit takes its own options out of it.
    const std::wstring commandLine = JoinCommandLine(argc, argv);
    const std::wstring directory = platform::ProgramDirectory();
    // The options are answered before any device or driver is touched.
    const ProgramCommand command = ParseCommandLine(argc, argv);
    StartMode mode = StartsHidden(commandLine) ? StartMode::kHidden : StartMode::kShown;
    if (command.kind == ProgramCommand::Kind::kStartAtLogin) {
        mode = StartMode::kAtLogin;
    } else if (command.kind != ProgramCommand::Kind::kStart) {
        return RunCommand(command, directory);
    }
    PrepareDevices();
    EnterProgramDirectory(directory);
    return RunProgram(argc, argv, directory, mode);
}
