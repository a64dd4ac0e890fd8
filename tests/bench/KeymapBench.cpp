// Save and load of a 10 000-step macro library, replacing a record in a full table, and key
// name lookups. Run by hand: bench/keymap_bench.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "keymap/KeyCodeTable.h"
#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"

namespace {

constexpr int kGroups = 100;
constexpr int kStepsPerGroup = 100;

// A folder of the bench's files, removed when the program ends.
class BenchFolder {
public:
    BenchFolder()
        : dir_(std::filesystem::temp_directory_path() /
               ("keymap-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
    }
    ~BenchFolder() { std::filesystem::remove_all(dir_); }
    std::wstring File(const char* name) const { return (dir_ / name).wstring(); }

private:
    std::filesystem::path dir_;
};

const BenchFolder gFolder;

// kGroups groups of kStepsPerGroup steps, bound to `path` but not saved yet.
void FillLibrary(MacroLibrary& library, const std::wstring& path) {
    for (int g = 0; g < kGroups; ++g) {
        library.AddGroup();
        MacroGroup* group = library.GetGroup(g);
        for (int s = 0; s < kStepsPerGroup; ++s) {
            const auto row = KeyCodeTable::Rows()[s % KeyCodeTable::Rows().size()];
            group->AppendStep(MacroStep{MakeKeyCode(row.page, row.usage),
                                        static_cast<uint32_t>(s % 2), 10, std::wstring(row.name)});
        }
    }
    // Binding only after filling spares a save per added group. The file does not exist yet,
    // so loading keeps the groups.
    std::filesystem::remove(path);
    library.Load(path);
}

void BM_SaveMacroLibrary10000Steps(benchmark::State& state) {
    MacroLibrary library;
    FillLibrary(library, gFolder.File("macro.xml"));
    for (auto _ : state) {
        if (!library.Save()) {
            state.SkipWithError("save failed");
        }
    }
}
BENCHMARK(BM_SaveMacroLibrary10000Steps)->Unit(benchmark::kMillisecond);

void BM_LoadMacroLibrary10000Steps(benchmark::State& state) {
    const std::wstring path = gFolder.File("macro.xml");
    {
        MacroLibrary library;
        FillLibrary(library, path);
        library.Save();
    }
    MacroLibrary loaded;
    for (auto _ : state) {
        if (!loaded.Load(path) || loaded.GroupCount() != kGroups) {
            state.SkipWithError("load failed");
        }
    }
}
BENCHMARK(BM_LoadMacroLibrary10000Steps)->Unit(benchmark::kMillisecond);

// A hundred re-assigned keys of a hundred steps each, replaced one at a time: what the key
// event thread's walk competes with.
void BM_ReplaceRecordIn100(benchmark::State& state) {
    KeyRecordTable table;
    KeyRecord record{0, 0, 2, 1, L"key", L"group", {}};
    for (int s = 0; s < kStepsPerGroup; ++s) {
        record.AppendStep(0x70004, s % 2, 10, L"A");
    }
    for (uint32_t code = 0; code < 100; ++code) {
        record.code = 0x70000 + code;
        table.AddOrReplace(record);
    }
    for (auto _ : state) {
        table.AddOrReplace(record);
    }
}
BENCHMARK(BM_ReplaceRecordIn100)->Unit(benchmark::kMicrosecond);

void BM_FindKeyName(benchmark::State& state) {
    uint32_t code = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KeyCodeTable::Find(0x010005 + (code++ & 1)));
    }
}
BENCHMARK(BM_FindKeyName);

}  // namespace

BENCHMARK_MAIN();
