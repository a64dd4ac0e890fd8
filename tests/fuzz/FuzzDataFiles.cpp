// "macro.xml" and "record.xml" as anyone may have left them: whatever loads, saves, and the
// saved file loads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

template <typename Table>
void Check(std::string_view file) {
    const std::wstring path = fuzz::TempPath("data.xml");
    fuzz::WriteFile(path, file);
    std::string saved;
    {
        Table first;
        first.Load(path);
        FUZZ_CHECK(first.Save());
        saved = fuzz::ReadFile(path);
    }
    Table second;
    FUZZ_CHECK(second.Load(path));
    FUZZ_CHECK(second.Save());
    FUZZ_CHECK(fuzz::ReadFile(path) == saved);
}

}  // namespace

// Input: which file (low bit of the first byte), then its content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::OneOfTwoFiles(data, size, Check<KeyRecordTable>, Check<MacroLibrary>);
}
