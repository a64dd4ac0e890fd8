// "ledeffect.xml" and "sidemodel.xml" as the user may have edited them: every slot read lies in
// the range the panel uses, the selection names a slot, and a saved file reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lighting/LedEffectTable.h"
#include "lighting/SideLightTable.h"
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

// Loads the file at `path` into a fresh table and saves it back; answers the saved bytes.
template <typename Format>
std::string LoadAndSave(LightingTable<Format>& table, const std::wstring& path) {
    table.load(path);
    FUZZ_CHECK(table.current() >= 0 && table.current() < Format::kSlotCount);
    FUZZ_CHECK(table.save());
    return fuzz::ReadFile(path);
}

// Slots the file has no element for keep the zeros of a fresh table, which a save writes and
// the next load brings into range; from the first saved file on, loading and saving must
// change nothing.
template <typename Format>
void Check(std::string_view file) {
    const std::wstring path = fuzz::TempPath("lighting.xml");
    fuzz::WriteFile(path, file);
    LightingTable<Format> first;
    LoadAndSave(first, path);

    LightingTable<Format> second;
    const std::string saved = LoadAndSave(second, path);
    for (int32_t i = 0; i < Format::kSlotCount; ++i) {
        CheckRange(*second.slot(i));
    }
    LightingTable<Format> third;
    FUZZ_CHECK(LoadAndSave(third, path) == saved);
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
