// How many taps of a re-mapped key survive a flood: the program re-maps A to B, and the
// simulated keyboard taps A 10,000 times as fast as its control socket takes the commands.
// Prints the presses sent, the presses of B at the virtual device and of A at the system, and
// whether B was left held. A measurement: nothing here passes or fails on the figures.
#include <cstdio>

#include "RemapRun.h"
#include "sim/ControlClient.h"

namespace {

constexpr int kTaps = 10000;
// The simulator's log keeps a bounded number of records: read it while they come.
constexpr int kTapsBetweenReads = 250;

struct Tally {
    blackbox::Strokes virtualB;
    blackbox::Strokes systemA;
    int64_t virtualSeq = 0;
    int64_t systemSeq = 0;

    void Read(const blackbox::ProgramRun& run) {
        Add(run, "virtual", "\"name\":\"B\"", virtualB, virtualSeq);
        Add(run, "system", "\"key\":\"A\"", systemA, systemSeq);
    }

private:
    static void Add(const blackbox::ProgramRun& run, const std::string& channel,
                    const std::string& key, blackbox::Strokes& strokes, int64_t& seq) {
        const auto records = run.Control("read " + channel + " " + std::to_string(seq))
                                 .value_or(std::vector<std::string>{});
        const blackbox::Strokes more = blackbox::CountStrokes(records, key);
        strokes.presses += more.presses;
        strokes.releases += more.releases;
        seq = blackbox::LastSeq(records, seq);
    }
};

}  // namespace

int main() {
    blackbox::ProgramRun run;
    if (!blackbox::StartWithARemappedToB(run)) {
        std::fprintf(stderr, "the program did not start: %s\n", run.ProgramErrors().c_str());
        return 1;
    }
    sim::ControlClient control;
    if (!control.Connect(run.root() + "/control")) {
        return 1;
    }
    Tally tally;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kTaps; ++i) {
        if (!control.Execute("tap A")) {
            return 1;
        }
        if (i % kTapsBetweenReads == 0) {
            tally.Read(run);
        }
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    blackbox::Settled(run);
    tally.Read(run);
    std::printf(
        "flood: %d presses sent in %.1f s; %d presses (%d releases) of B at the virtual "
        "device, %d presses (%d releases) of A at the system; B %s\n",
        kTaps, seconds, tally.virtualB.presses, tally.virtualB.releases, tally.systemA.presses,
        tally.systemA.releases,
        tally.virtualB.presses == tally.virtualB.releases ? "up" : "LEFT HELD");
    return 0;
}
