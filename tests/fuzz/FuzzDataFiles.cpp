// "macro.xml" and "record.xml" as anyone may have left them: whatever loads lies in the key
// function dialog's ranges and saves, and the saved file loads and saves again to the same
// bytes. The files go through memory (the tables' documents and the bytes a save writes), so a
// run makes no system call; the file handling around them has tests of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keymap/KeyRecordTable.h"
#include "keymap/MacroLibrary.h"
#include "keymap/MacroLimits.h"
#include "platform/XmlFile.h"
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

// As the tables' loads take a file: one without elements is a saved empty table.
bool Parses(pugi::xml_document& document, std::string_view bytes) {
    const pugi::xml_parse_result result = platform::ParseXmlBytes(document, bytes);
    return result || result.status == pugi::status_no_document_element;
}

template <typename Table>
std::string Saved(const Table& table) {
    pugi::xml_document document;
    table.WriteDocument(document);
    return platform::XmlDocumentBytes(document);
}

template <typename Table>
void Check(std::string_view file) {
    pugi::xml_document document;
    Table first;
    if (Parses(document, file)) {
        first.LoadDocument(document);
    }
    CheckRange(first);
    const std::string saved = Saved(first);
    Table second;
    FUZZ_CHECK(Parses(document, saved));
    second.LoadDocument(document);
    FUZZ_CHECK(Saved(second) == saved);
}

}  // namespace

// Input: which file (low bit of the first byte), then its content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::OneOfTwoFiles(data, size, Check<KeyRecordTable>, Check<MacroLibrary>);
}
