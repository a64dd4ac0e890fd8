// "ledeffect.xml" and "sidemodel.xml" as the user may have edited them: every slot read lies in
// the range the panel uses, the selection names a slot, and a saved file reads back the same.
// The files go through memory (the tables' documents and the bytes a save writes), so a run
// makes no system call; the file handling around them has tests of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"
#include "platform/XmlFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void CheckRange(const EffectSlot& slot) {
    FUZZ_CHECK(slot.brightness <= 5 && slot.speed <= 2 && slot.direction <= 1);
    FUZZ_CHECK(slot.selection == 1 || slot.selection == 2);
}
void CheckRange(const SideSlot& slot) {
    FUZZ_CHECK(slot.level() <= 7);
}

// Only the level of a side slot lives in the file.
bool SameStored(const EffectSlot& a, const EffectSlot& b) {
    return a == b;
}
bool SameStored(const SideSlot& a, const SideSlot& b) {
    return a.level() == b.level();
}

// Loads `file` into a fresh table as its load() would (a file that does not parse gives the
// defaults) and answers the bytes its save() writes.
template <typename Format>
std::string LoadAndSave(LightingTable<Format>& table, std::string_view file) {
    pugi::xml_document document;
    if (platform::ParseXmlBytes(document, file)) {
        table.loadDocument(document);
    } else {
        table.resetDefaults();
    }
    FUZZ_CHECK(table.current() >= 0 && table.current() < Format::kSlotCount);
    document.reset();
    table.writeDocument(document);
    return platform::XmlDocumentBytes(document);
}

// Slots the file has no element for keep the zeros of a fresh table, which a save writes and
// the next load brings into range; from the first saved file on, loading and saving must
// change nothing.
template <typename Format>
void Check(std::string_view file) {
    LightingTable<Format> first;
    const std::string firstSaved = LoadAndSave(first, file);

    LightingTable<Format> second;
    const std::string saved = LoadAndSave(second, firstSaved);
    for (int32_t i = 0; i < Format::kSlotCount; ++i) {
        CheckRange(*second.slot(i));
    }
    LightingTable<Format> third;
    FUZZ_CHECK(LoadAndSave(third, saved) == saved);
    FUZZ_CHECK(third.current() == second.current());
    for (int32_t i = 0; i < Format::kSlotCount; ++i) {
        FUZZ_CHECK(SameStored(*third.slot(i), *second.slot(i)));
    }
}

}  // namespace

// Input: which file (low bit of the first byte), then its content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::OneOfTwoFiles(data, size, Check<SideFileFormat>, Check<EffectFileFormat>);
}
