// Every slider event rewrites "ledeffect.xml" or "sidemodel.xml" whole on the user-interface
// thread; these measure what that costs (the atomic save includes an fsync).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "lighting/LedEffectTable.h"
#include "lighting/LightingReports.h"
#include "lighting/SideLightTable.h"

namespace {

// Each process gets its own folder under the temp directory, named after its process id; each
// benchmark removes the folder when it ends.
std::filesystem::path BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vhk-lighting-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// The table's file name in `folder`.
template <typename Table>
std::wstring FileIn(const std::filesystem::path& folder) {
    // Only the file name of the table's default path is kept, so the file lands in the bench
    // folder instead of the default location.
    return (folder / std::filesystem::path(Table::DefaultPath()).filename()).wstring();
}

template <typename Table>
void BM_SaveTable(benchmark::State& state) {
    const auto folder = BenchFolder();
    Table table;
    table.load(FileIn<Table>(folder));
    // Only the saves in this loop are timed; the load above runs once beforehand.
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.save());
    }
    std::filesystem::remove_all(folder);
}

template <typename Table>
void BM_LoadTable(benchmark::State& state) {
    const auto folder = BenchFolder();
    const auto path = FileIn<Table>(folder);
    Table table;
    table.load(path);
    for (auto _ : state) {
        // A fresh table each iteration, so every timed load starts from an empty object.
        Table loaded;
        benchmark::DoNotOptimize(loaded.load(path));
    }
    std::filesystem::remove_all(folder);
}

void BM_EffectReport(benchmark::State& state) {
    const EffectSlot slot{5, 2, 1, 2};
    for (auto _ : state) {
        benchmark::DoNotOptimize(lighting::EffectReport(21, slot));
    }
}

// Each template runs once per table type, as a separate benchmark.
BENCHMARK_TEMPLATE(BM_SaveTable, LedEffectTable);
BENCHMARK_TEMPLATE(BM_SaveTable, SideLightTable);
BENCHMARK_TEMPLATE(BM_LoadTable, LedEffectTable);
BENCHMARK_TEMPLATE(BM_LoadTable, SideLightTable);
BENCHMARK(BM_EffectReport);

}  // namespace

BENCHMARK_MAIN();
