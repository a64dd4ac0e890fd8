// How often the worker threads wake while they have nothing to do, counted from the kernel's
// context switch figures of the process's threads over ten seconds:
//   delayed-task worker   a started RunableThread<0> with nothing queued
//   macro player          the player thread between two macros
//   keyboard writer       the writer thread after it has sent a report
// An idle thread should cost next to nothing; a polling one wakes about a thousand times a
// second. Prints one line per case: wake-ups per second.
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "RecordingOutput.h"
#include "engine/FilterChannel.h"
#include "engine/KeyActionEngine.h"
#include "engine/RunableThread.h"
#include "lighting/KeyboardWriter.h"

namespace {

constexpr auto kSpan = std::chrono::seconds(10);

// Voluntary and involuntary context switches of every thread of the process.
long long ContextSwitches() {
    long long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                total += std::stoll(line.substr(line.find(':') + 1));
            }
        }
    }
    if (tasks) {
        closedir(tasks);
    }
    return total;
}

void Measure(const char* name) {
    const long long before = ContextSwitches();
    std::this_thread::sleep_for(kSpan);
    const long long after = ContextSwitches();
    std::printf("%-22s %8.1f wake-ups/s\n", name,
                static_cast<double>(after - before - 1) / static_cast<double>(kSpan.count()));
}

}  // namespace

int main() {
    {
        RunableThread<0> worker;
        worker.Start(nullptr);
        Measure("delayed-task worker");
    }
    {
        RecordingOutput output;
        KeyRecordTable table;
        table.AddOrReplace(
            MakeRecord(0x0007003A, 2, 1, {{0x00070004, 1, 1, L""}, {0x00070004, 0, 1, L""}}));
        FilterChannel channel;
        KeyActionEngine engine(table, output.device, channel);
        engine.OnFilterKeyEvent(0x07, 0x3A, true);
        output.log->WaitForCount(3);
        Measure("macro player");
    }
    {
        KeyboardWriter writer;
        writer.Flush();
        Measure("keyboard writer");
    }
    return 0;
}
