#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// What every fuzz target shares: a property check that stops the run with a finding, and a
// private folder for targets that must go through files.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzz {

// Silences the program's trace lines, which would drown the fuzzer's own output.
void QuietTraces();

// A folder of this process under $TMPDIR (or /tmp), removed at exit.
const std::string& TempFolder();
// `name` in TempFolder(), as the wide path the program's file functions take.
std::wstring TempPath(const char* name);
// Replaces the file at `path` with `bytes`; aborts when it cannot.
void WriteFile(const std::wstring& path, std::string_view bytes);
// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::wstring& path);

}  // namespace fuzz
