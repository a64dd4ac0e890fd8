// Two figures of the input redirection engine, on the real clock:
//   RemapLatency     time from a key event leaving the filter driver to the virtual device's
//                    write for a re-mapped key (goal: p99 at most 50 us on an idle machine)
//   MacroStepTiming  how far the gap between two macro steps is off the step's delay, for
//                    delays of 1 to 50 ms (goal: p99 at most 1 ms idle, at most 2 ms beside
//                    one busy core, which scripts/bench.sh starts for a second run)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "FakeFilterPeer.h"
#include "RecordingOutput.h"
#include "TempVhidRoot.h"
#include "engine/FilterChannel.h"
#include "engine/KeyActionEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * values.size()));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

void Report(benchmark::State& state, const std::vector<double>& values, const char* unit) {
    state.counters[std::string("p50_") + unit] = Percentile(values, 0.50);
    state.counters[std::string("p99_") + unit] = Percentile(values, 0.99);
    state.counters[std::string("max_") + unit] = Percentile(values, 1.0);
}

void RemapLatency(benchmark::State& state) {
    FakeFilterPeer peer(TempFilterSocketPath());
    RecordingOutput output;
    const auto& log = output.log;
    KeyRecordTable table;
    table.AddOrReplace(MakeRecord(0x0007003A, 1, 0, {{0x00070004, 0, 0, L""}}));
    FilterChannel channel;
    KeyActionEngine engine(table, output.device, channel);
    channel.AddObserver(&engine, &KeyActionEngine::OnFilterKeyEvent);
    channel.Device().Open();
    channel.StartMonitor();

    std::vector<double> latencies;
    uint8_t pressed = 1;
    for (auto _ : state) {
        if (!peer.WaitForPendingKey()) {
            state.SkipWithError("no key request pending");
            break;
        }
        const std::size_t before = log->Count();
        const auto sent = Clock::now();
        peer.SendKey({0x3A, 0x00, 0x07, pressed});
        if (!log->WaitForCount(before + 1)) {
            state.SkipWithError("no write");
            break;
        }
        const auto latency = std::chrono::duration<double>(log->Writes().back().at - sent);
        state.SetIterationTime(latency.count());
        latencies.push_back(latency.count() * 1e6);
        pressed ^= 1;
    }
    Report(state, latencies, "us");
}
BENCHMARK(RemapLatency)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void MacroStepTiming(benchmark::State& state) {
    const auto delay = static_cast<uint32_t>(state.range(0));
    // About two seconds of steps, and never fewer than 100 gaps.
    const int steps = std::max(101, static_cast<int>(2000 / delay));
    std::vector<double> errors;
    for (auto _ : state) {
        RecordingOutput output;
        const auto& log = output.log;
        KeyRecord macro = MakeRecord(0x0007003A, 2, 1, {});
        for (int i = 0; i < steps; ++i) {
            macro.steps.push_back({0x00070004, static_cast<uint32_t>(i % 2 == 0), delay, L""});
        }
        KeyRecordTable table;
        table.AddOrReplace(macro);
        FilterChannel channel;
        KeyActionEngine engine(table, output.device, channel);
        engine.OnFilterKeyEvent(0x07, 0x3A, true);
        log->WaitForCount(steps, std::chrono::minutes(1));
        const auto writes = log->Writes();
        for (std::size_t i = 1; i < std::min<std::size_t>(writes.size(), steps); ++i) {
            const std::chrono::duration<double, std::milli> gap = writes[i].at - writes[i - 1].at;
            errors.push_back(std::abs(gap.count() - delay));
        }
    }
    Report(state, errors, "error_ms");
}
BENCHMARK(MacroStepTiming)
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
