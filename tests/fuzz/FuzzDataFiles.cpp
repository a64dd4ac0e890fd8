// "macro.xml" and "record.xml" as anyone may have left them: whatever loads lies in the key
// function dialog's ranges and saves, and the saved file loads and saves again to the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "keymap/MacroLimits.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void CheckRange(const std::vector<MacroStep>& steps) {
    for (const MacroStep& step : steps) {
        FUZZ_CHECK(step.state <= 1 && step.delay <= keymap::kMaxDelayMs);
    }
}

// Whatever the file held, what loaded lies in the key function dialog's ranges.
void CheckRange(const MacroLibrary& library) {
    FUZZ_CHECK(library.repeat >= 0 && library.repeat <= keymap::kMaxRepeat);
    FUZZ_CHECK(library.delay >= 0 && static_cast<uint32_t>(library.delay) <= keymap::kMaxDelayMs);
    FUZZ_CHECK(library.mode >= 0 && library.mode <= keymap::kLastDelayMode);
    FUZZ_CHECK(library.type >= 0 && library.type <= keymap::kLastFunctionKind);
    for (int32_t i = 0; i < library.GroupCount(); ++i) {
        CheckRange(library.GetGroup(i)->steps);
    }
}
void CheckRange(const KeyRecordTable& table) {
    for (const KeyRecord& record : table.Records()) {
        FUZZ_CHECK(record.repeat >= 0 && record.repeat <= keymap::kMaxRepeat);
        FUZZ_CHECK(record.type >= 0 && record.type <= keymap::kLastFunctionKind);
        FUZZ_CHECK(keymap::KnownPlayMode(record.play) == record.play);
        CheckRange(record.steps);
    }
}

template <typename Table>
void Check(std::string_view file) {
    const std::wstring path = fuzz::TempPath("data.xml");
    fuzz::WriteFile(path, file);
    std::string saved;
    {
        Table first;
        first.Load(path);
        CheckRange(first);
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
