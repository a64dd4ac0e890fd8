#include "app/CommandLine.h"
#include "app/ProgramShell.h"
#include "app/Startup.h"
#include "platform/ProgramDir.h"

int main(int argc, char** argv) {
    // The command line as given, before the toolkit takes its own options out of it.
    const std::wstring commandLine = JoinCommandLine(argc, argv);
    PrepareDevices();
    const std::wstring directory = platform::ProgramDirectory();
    EnterProgramDirectory(directory);
    return RunProgram(argc, argv, directory, commandLine);
}
