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

// For targets over two file kinds: the low bit of the first byte picks the kind, the rest is
// the file's content, handed to `whenOdd` or `whenEven`.
template <typename WhenOdd, typename WhenEven>
int OneOfTwoFiles(const uint8_t* data, std::size_t size, WhenOdd whenOdd, WhenEven whenEven) {
    QuietTraces();
    if (size == 0) {
        return 0;
    }
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        whenOdd(file);
    } else {
        whenEven(file);
    }
    return 0;
}

}  // namespace fuzz
