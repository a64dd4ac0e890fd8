/*
 * Turns the function chosen in the key function dialog into a key record. BuildKeyRecord first
 * rejects any choice that FindChoiceProblem reports. It then fills in the code, name and type, and
 * one filler per kind adds the steps, group name, play mode and repeat count. A macro copies the
 * selected group's steps, a single or media key becomes one remapped step, and a combination
 * becomes all presses followed by all releases.
 */
#include "ui/main/KeyRecordBuilder.h"

#include "config/AppConfig.h"
#include "keymap/KeyCodeTable.h"
#include "keymap/MacroLibrary.h"
#include "ui/keydlg/FunctionChoice.h"

namespace {

// Values of the library's `type`; any value other than the first three takes the combination
// branch.
enum Kind : int32_t { kMacro = 0, kSingleKey = 1, kMediaKey = 2, kFunctionKey = 3 };
constexpr int32_t kPlayRemap = 1;
constexpr int32_t kPlayCounted = 2;

// Unlike the other kinds, a macro takes its play mode and repeat count from the library rather
// than fixed values.
void FillMacro(const MacroGroup& group, const MacroLibrary& library, KeyRecord& record) {
    record.steps = group.steps;
    record.group = group.name;
    record.play = library.playValue;
    record.repeat = library.repeat;
}

// One key pressed and released with the re-assigned key.
void FillRemap(uint32_t stepCode, std::wstring group, KeyRecord& record) {
    record.AppendStep(stepCode, 0, 0, L"");
    record.group = std::move(group);
    record.play = kPlayRemap;
    record.repeat = 1;
}

void FillCombination(const CombinationKeyEntry& entry, KeyRecord& record) {
    // The presses wait one millisecond longer than the releases, so each key is down before
    // the next one goes down.
    for (const KeyPair& pair : entry.keys) {
        record.AppendStep(static_cast<uint32_t>(pair.code), 1,
                          static_cast<uint32_t>(pair.delay) + 1, L"");
    }
    // Releases run in the same order as the presses, not reversed: for keys A then B with delay 5,
    // the steps are A down 6, B down 6, A up 5, B up 5.
    for (const KeyPair& pair : entry.keys) {
        record.AppendStep(static_cast<uint32_t>(pair.code), 0, static_cast<uint32_t>(pair.delay),
                          L"");
    }
    record.group = entry.name;
    record.play = kPlayCounted;
    record.repeat = 1;
}

}  // namespace

std::optional<KeyRecord> BuildKeyRecord(const MacroLibrary& library, const AppConfig& config,
                                        uint32_t code, const std::wstring& keyName) {
    // The lookups below index the configuration's lists and dereference the selected group without
    // checks, so they rely on this check having passed.
    if (FindChoiceProblem(library, config) != ChoiceProblem::None) {
        return std::nullopt;
    }
    KeyRecord record;
    record.code = code;
    record.name = keyName;
    record.type = library.type;
    const auto at = [](int32_t index) { return static_cast<std::size_t>(index); };
    switch (library.type) {
        case kMacro:
            FillMacro(*library.GetGroup(-1), library, record);
            break;
        case kSingleKey: {
            const auto skcode = static_cast<uint32_t>(library.skcode);
            // The single step uses the captured code, and the label group is that code's name in
            // the key code table.
            FillRemap(skcode, std::wstring(KeyCodeTable::Find(skcode).name), record);
            break;
        }
        case kMediaKey: {
            const FunctionKeyEntry& entry = config.functionKeys[at(library.media)];
            FillRemap(entry.code, entry.name, record);
            break;
        }
        // Covers kFunctionKey and any other kind value.
        default:
            FillCombination(config.combinationKeys[at(library.function)], record);
            break;
    }
    return record;
}
