// vhidsim-ctl: sends one command to a running simulator and prints its answer.
//   vhidsim-ctl [--root DIR] COMMAND [ARGUMENT...]      e.g. vhidsim-ctl tap "Left Ctrl"
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/ProgramDir.h"
#include "sim/ControlClient.h"
#include "sim/Simulator.h"

int main(int argc, char** argv) {
    std::string root = platform::VhidRoot();
    int first = 1;
    // "--root" is recognised only as the first argument and only with a value after it.
    if (argc > 2 && std::string_view(argv[1]) == "--root") {
        root = argv[2];
        first = 3;
    }
    // Usage errors exit with 2, failures with 1.
    if (first >= argc) {
        std::fputs(
            "usage: vhidsim-ctl [--root DIR] press|release|tap KEY | unplug | plug |\n"
            "       firmware MAJOR.MINOR | read keyboard|virtual|system|filter [AFTER] |\n"
            "       diverted | lighting | status\n",
            stderr);
        return 2;
    }
    std::string command;
    // The arguments are joined by single spaces, so "Left Ctrl" quoted or unquoted makes the same
    // line "tap Left Ctrl".
    for (int i = first; i < argc; ++i) {
        command += (i > first ? " " : "") + std::string(argv[i]);
    }
    sim::ControlClient client;
    if (!client.Connect(root + "/" + sim::Simulator::kControlSocketName)) {
        std::fprintf(stderr, "vhidsim-ctl: no simulator in %s\n", root.c_str());
        return 1;
    }
    const auto answer = client.Execute(command);
    // Execute also gives nothing when the answer took longer than kAnswerTimeoutMs.
    if (!answer) {
        std::fputs("vhidsim-ctl: the simulator closed the connection\n", stderr);
        return 1;
    }
    // Every line but the status line goes to standard output; a failed status line goes to
    // standard error with exit 1, a successful one is not printed.
    for (std::size_t i = 0; i + 1 < answer->size(); ++i) {
        std::puts((*answer)[i].c_str());
    }
    if (!sim::Succeeded(*answer)) {
        std::fprintf(stderr, "%s\n", answer->back().c_str());
        return 1;
    }
    return 0;
}
